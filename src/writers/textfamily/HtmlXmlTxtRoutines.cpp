// Text routines shared by the HTML, XML and text writers.
#include "writers/textfamily/HtmlXmlTxtRoutines.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "export/core/ExportEngine.h"
#include "export/core/ExportHelpers.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/Streams.h"

namespace kv {

namespace {

// Appends "&#" + decimal + ";" for every UTF-16 code unit of AText.
void AppendCharRefs(std::string& AOut, std::u16string_view AText) {
  // Reserves 8 bytes per code unit, the longest reference: unit 65535 gives "&#65535;", which is 8
  // characters.
  AOut.reserve(AOut.size() + AText.size() * 8);
  for (char16_t unit : AText) {
    AOut += "&#";
    // Each code unit is written in decimal on its own, so 'A' gives "&#65;" and a surrogate pair
    // gives two references.
    AOut += std::to_string(static_cast<unsigned>(unit));
    AOut += ';';
  }
}

}  // namespace

std::string SaveImageFile(std::string_view AFolder, std::string_view APackedGraphic, bool AAsElement) {
  std::string imageName, imageBytes;
  UnpackGraphic(APackedGraphic, imageName, imageBytes);

  // The picture goes where the running export writes it (the temporary
  // folder that replaces the pictures' folder when the export is complete);
  // that folder is created when missing (its parent must exist).
  const std::string writtenName = ReplacementPath(imageName);
  std::string imageFolder = ExtractFilePath(writtenName);
  // Only a trailing separator is dropped; a folder of one character, such as a root "/", is kept
  // whole so that mkdir still gets a name.
  if (imageFolder.size() > 1) imageFolder.pop_back();  // without the trailing separator
  // Creates just one level with mkdir. EEXIST is tolerated so that a folder appearing between
  // DirectoryExists and mkdir is not an error; any other errno becomes the message.
  if (!imageFolder.empty() && !DirectoryExists(imageFolder) && ::mkdir(imageFolder.c_str(), 0777) != 0 &&
      errno != EEXIST)
    throw EFCreateError("Cannot create folder \"" + ReplacedFileName(imageFolder) + "\". " + std::strerror(errno));

  {
    // The stream is scoped so that the file is closed before the reference is built and answered.
    TFileStream file(writtenName, fmCreate);
    file.WriteBuffer(imageBytes.data(), imageBytes.size());
  }

  std::string path = imageName;
  // The prefix is stripped only when the image name starts with all of AFolder; otherwise the full
  // name is kept.
  if (!AFolder.empty() && std::string_view(path).substr(0, AFolder.size()) == AFolder) path.erase(0, AFolder.size());
  static const char kHex[] = "0123456789ABCDEF";
  std::string url;
  url.reserve(path.size());
  for (char c : path) {
    // Only backslash, "%", "#" and "?" are percent-encoded here; every other byte is passed on
    // unchanged.
    if (std::string_view("\\%#?").find(c) == std::string_view::npos) {
      url.push_back(c);
    } else {
      url.push_back('%');
      // High and low nibbles become two uppercase hex digits, so "#" (0x23) becomes "%23".
      url.push_back(kHex[(static_cast<unsigned char>(c) >> 4) & 0xF]);
      url.push_back(kHex[static_cast<unsigned char>(c) & 0xF]);
    }
  }
  path = url;
  // In the element form the URL also goes through EscapeHtmlText, so any quote becomes &quot;
  // inside the attribute.
  if (AAsElement) return "<img src=\"" + EscapeHtmlText(path) + "\"></img>";
  return path;
}

std::string CssRgb(uint32_t AColor) {
  // Red is taken from bits 0-7, green from 8-15 and blue from 16-23. For example, 0x123456 gives
  // "rgb(86,52,18)".
  return "rgb(" + std::to_string(AColor & 0xFF) + "," + std::to_string((AColor >> 8) & 0xFF) + "," +
         std::to_string((AColor >> 16) & 0xFF) + ")";
}

std::string CssEscape(std::string_view AText) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(AText.size());
  for (char c : AText) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes of 0x80 and above pass unchanged, so every byte of a multi-byte UTF-8 character stays
    // in place.
    const bool safe = u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') ||
                      c == ' ' || c == '-' || c == '_' || c == '.' || c == ',';
    if (safe) {
      out.push_back(c);
      continue;
    }
    out.push_back('\\');
    // No leading zero is written, so a tab (0x09) becomes "\9 " and ";" (0x3B) becomes "\3B ".
    if (u >= 0x10) out.push_back(kHex[u >> 4]);
    out.push_back(kHex[u & 0xF]);
    // The space ends the escape, so a following hex-digit character is not read as part of it.
    out.push_back(' ');
  }
  return out;
}

std::string EscapeHtmlText(std::string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (char c : AText) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out.push_back(c);
        break;
    }
  }
  return out;
}

std::string LineBreaksToBR(std::string_view AText) {
  std::string out;
  out.reserve(AText.size());
  for (size_t i = 0; i < AText.size(); ++i) {
    char c = AText[i];
    if (c == '\r' && i + 1 < AText.size() && AText[i + 1] == '\n') {
      out += "<BR>";
      // Skips the LF of a CRLF pair so the pair yields a single <BR>.
      ++i;
    } else if (c == '\n') {
      out += "<BR>";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string CharsetCharRefs(std::string_view AText, int ACharset) {
  if (!HasSpecialChars(AText, true)) return std::string(AText);
  std::string out;
  // The reference path converts the whole text, not just the special characters.
  AppendCharRefs(out, AnsiToWideText(AText, ACharset));
  return out;
}

std::string TitleCharRefs(std::u16string_view AText) {
  if (!UnicodeRefsEnabled()) return WideToAnsiText(AText, 0);
  std::string out;
  AppendCharRefs(out, AText);
  return out;
}

}  // namespace kv
