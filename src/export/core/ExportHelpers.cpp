// The engine's shared helpers: hash, character sets, file names, picture
// names and picture packing.
#include "export/core/ExportHelpers.h"

#include "platform/graphics/Graphics.h"
#include "platform/system/CodePage.h"
#include "platform/system/Exceptions.h"
#include "platform/system/LittleEndian.h"

namespace kv {

namespace {

// One counter serves every provider; it restarts only when no picture-writing provider is live.
int GImageCounter = 0;        // number of the next picture file
int GImageProviderCount = 0;  // live picture-writing providers

}  // namespace

uint32_t ExportHash(const void* ABytes, size_t ACount) {
  const uint8_t* p = static_cast<const uint8_t*>(ABytes);
  uint32_t hash = 0;
  // Example: bytes {1, 2} give 0 then 1; rotating 1 left by 5 gives 32, and XOR 2 gives 34.
  for (size_t i = 0; i < ACount; ++i) hash = ((hash << 5) | (hash >> 27)) ^ p[i];
  return hash;
}

int CharsetToCodePage(int ACharset) {
  switch (ACharset) {
    case 128:
      return 932;  // Shift-JIS
    case 129:      // Hangul
    case 130:
      return 949;  // Johab
    case 134:
      return 936;  // GB2312
    case 136:
      return 950;  // Big5
    case 161:
      return 1253;  // Greek
    case 162:
      return 1254;  // Turkish
    case 177:
      return 1255;  // Hebrew
    case 178:
      return 1256;  // Arabic
    case 186:
      return 1257;  // Baltic
    case 204:
      return 1251;  // Russian
    case 222:
      return 874;  // Thai
    case 238:
      return 1250;  // Eastern Europe
    // Character sets not listed, including 0, map to 0.
    default:
      return 0;  // the system code page
  }
}

std::u16string AnsiToWideText(std::string_view AText, int /*ACharset*/) { return Utf8ToUtf16(AText); }

std::string WideToAnsiText(std::u16string_view AText, int /*ACharset*/) { return Utf16ToUtf8(AText); }

bool HasSpecialChars(std::string_view AText, bool AStrict) {
  for (char ch : AText) {
    unsigned char c = static_cast<unsigned char>(ch);
    // A byte above 127 is special even when AStrict is false; without AStrict nothing else is
    // checked.
    if (c > 127) return true;
    if (!AStrict) continue;
    // The ranges cover ( ) * + , - . / and 0-9 : ; so quotes, < = > ? @, brackets and backslash
    // all count as special.
    bool safe = c == ' ' || c == '!' || (c >= '(' && c <= '/') || (c >= '0' && c <= ';') || (c >= 'A' && c <= 'Z') ||
                (c >= 'a' && c <= 'z') || c == '_';
    if (!safe) return true;
  }
  return false;
}

std::u16string NormalizeExportPath(std::string_view AFileName) {
  return Utf8ToUtf16(AFileName);
}

std::u16string WideExtractFileName(std::u16string_view APath) {
  size_t at = APath.rfind(cxPathDelim);
  // Example: "/out/list.html" gives "list.html"; text without a separator is returned whole.
  return std::u16string(at == std::u16string_view::npos ? APath : APath.substr(at + 1));
}

std::u16string WideChangeFileExt(std::u16string_view AName, std::u16string_view ANewExt) {
  size_t sep = AName.rfind(cxPathDelim);
  size_t nameStart = sep == std::u16string_view::npos ? 0 : sep + 1;
  size_t dot = AName.rfind(u'.');
  std::u16string result(AName);
  // A dot inside a folder part (dot < nameStart) or at the start of the name is kept, so
  // "/a.b/file" becomes "/a.b/file.images" and ".profile" becomes ".profile.images".
  if (dot != std::u16string_view::npos && dot > nameStart) result.resize(dot);
  result += ANewExt;
  return result;
}

std::string ImageFolderName(std::string_view AFileName) {
  return Utf16ToUtf8(WideChangeFileExt(NormalizeExportPath(AFileName), u".images"));
}

std::string ImageFileName(std::string_view AFileName, std::string_view AExt) {
  std::u16string path = NormalizeExportPath(AFileName);
  std::u16string name = WideChangeFileExt(WideExtractFileName(path), u"");
  std::u16string result = WideChangeFileExt(path, u".images");
  result += cxPathDelim;
  result += name;
  result += u'_';
  // The number is read before the increment below, so the first name of a run ends in _0.
  result += Utf8ToUtf16(std::to_string(GImageCounter));
  result += u'.';
  result += Utf8ToUtf16(AExt);
  ++GImageCounter;
  return Utf16ToUtf8(result);
}

void TrackImageProvider(bool AAdding) {
  if (AAdding) {
    ++GImageProviderCount;
  } else if (GImageProviderCount > 0) {
    --GImageProviderCount;
  }
  // Also runs on a removal call at 0, so that resets the counter as well.
  if (GImageProviderCount == 0) GImageCounter = 0;
}

int ImageFileCounter() { return GImageCounter; }
int ImageProviderCount() { return GImageProviderCount; }

void PackGraphic(const std::string& AFileName, const TGraphic& APicture, std::string& APacked) {
  // Takes a number from the picture counter even though no file is written here.
  std::string imageName = ImageFileName(AFileName, APicture.DefaultExtension());
  std::string bytes = APicture.SaveToBytes();
  uint32_t n = static_cast<uint32_t>(imageName.size());
  APacked.clear();
  APacked.reserve(4 + imageName.size() + bytes.size());
  AppendU32(APacked, n);
  APacked += imageName;
  APacked += bytes;
}

void UnpackGraphic(std::string_view APacked, std::string& AImageName, std::string& AImageBytes) {
  if (APacked.size() < 4) throw EReadError("Stream read error");
  const uint32_t n = GetU32(APacked.data());
  // Comparing against size - 4 (safe, since size is at least 4) avoids overflow in 4 + n; the
  // picture bytes are the rest of the value and may be empty.
  if (n > APacked.size() - 4) throw EReadError("Stream read error");
  AImageName.assign(APacked.substr(4, n));
  AImageBytes.assign(APacked.substr(4 + n));
}

}  // namespace kv
