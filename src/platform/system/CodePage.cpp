// Code-page conversion through iconv, with one cached converter per code page
// and direction so that converting many short cell texts stays cheap.
#include "platform/system/CodePage.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <utility>

#include "platform/system/Exceptions.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

std::atomic<int> GSystemCodePage{936};

std::string IconvName(int ACodePage) {
  switch (ACodePage) {
    case CP_UTF8: return "UTF-8";
    case 936: return "CP936";
    case 54936: return "GB18030";
    case 1252: return "WINDOWS-1252";
    default: return "CP" + std::to_string(ACodePage);
  }
}

// A cached iconv descriptor.  Conversions run on the user-interface thread;
// the mutex only guards the cache itself.
iconv_t Converter(int ACodePage, bool AToCodePage) {
  // The cache closes its descriptors when the process ends.
  struct TCache : std::map<std::pair<int, bool>, iconv_t> {
    ~TCache() {
      for (auto& entry : *this) iconv_close(entry.second);
    }
  };
  static std::mutex Lock;
  static TCache Cache;
  std::lock_guard<std::mutex> guard(Lock);
  auto key = std::make_pair(ACodePage, AToCodePage);
  auto it = Cache.find(key);
  if (it != Cache.end()) return it->second;
  std::string cp = IconvName(ACodePage);
  iconv_t cd = AToCodePage ? iconv_open(cp.c_str(), "UTF-8") : iconv_open("UTF-8", cp.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1))
    throw Exception("Code page " + std::to_string(ACodePage) + " is not supported");
  Cache.emplace(key, cd);
  return cd;
}

std::string Convert(std::string_view AInput, iconv_t cd, bool AFromUtf8, TUnmappableText AReplace = nullptr) {
  std::string out;
  out.resize(AInput.size() * 2 + 16);
  char* in = const_cast<char*>(AInput.data());
  size_t inLeft = AInput.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  // The input goes to iconv a window at a time: after a character it cannot
  // convert, iconv works through much of the input it was given again, so
  // a text full of such characters (emoji, no-break spaces, byte-order
  // marks in GBK) would cost the square of its length in one call.  After
  // such a character the window starts small and doubles with each window
  // converted whole, so that a run of them costs a few characters each.
  constexpr size_t kWindow = 256;
  constexpr size_t kSmallWindow = 8;
  size_t windowSize = kWindow;
  while (inLeft > 0) {
    size_t window = std::min(inLeft, windowSize);
    if (AFromUtf8)  // end the window on a character boundary
      while (window < inLeft && (static_cast<unsigned char>(in[window]) & 0xC0) == 0x80) ++window;
    size_t windowLeft = window;
    size_t r = iconv(cd, &in, &windowLeft, &outPtr, &outLeft);
    const bool inputEnds = window == inLeft;
    inLeft -= window - windowLeft;
    if (r != static_cast<size_t>(-1)) {
      windowSize = std::min(windowSize * 2, kWindow);
      continue;
    }
    // A multi-byte sequence cut by the window's end: the next window
    // starts with it.
    if (errno == EINVAL && !inputEnds) continue;
    if (errno == E2BIG) {
      size_t used = static_cast<size_t>(outPtr - out.data());
      out.resize(out.size() * 2 + 16);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
      continue;
    }
    windowSize = kSmallWindow;
    // EILSEQ or EINVAL: replace one character (or byte) with "?", or with
    // the replacement text the caller gives for the character.
    // From UTF-8 a valid character is skipped whole, an invalid byte alone.
    size_t skip = 1;
    std::string replacement = "?";
    if (AFromUtf8) {
      char32_t cp;
      skip = 0;
      if (Utf8Next(std::string_view(in, inLeft), skip, cp) && AReplace) replacement = AReplace(cp);
    }
    in += skip;
    inLeft -= skip;
    while (outLeft < replacement.size()) {
      size_t used = static_cast<size_t>(outPtr - out.data());
      out.resize(out.size() * 2 + 16);
      outPtr = out.data() + used;
      outLeft = out.size() - used;
    }
    std::memcpy(outPtr, replacement.data(), replacement.size());
    outPtr += replacement.size();
    outLeft -= replacement.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  out.resize(static_cast<size_t>(outPtr - out.data()));
  return out;
}

}  // namespace

int SystemCodePage() { return GSystemCodePage.load(); }
void SetSystemCodePage(int ACodePage) {
  Converter(ACodePage, true);  // fails early for a code page iconv lacks
  GSystemCodePage.store(ACodePage);
}

std::string CodePageName(int ACodePage) {
  switch (ACodePage) {
    case 936: return "GBK";
    case 54936: return "GB18030";
    case 950: return "Big5";
    case 932: return "Shift_JIS";
    case 949: return "EUC-KR";
    case CP_UTF8: return "UTF-8";
    default:
      if (ACodePage == 874 || (ACodePage >= 1250 && ACodePage <= 1258))
        return "windows-" + std::to_string(ACodePage);
      return "CP" + std::to_string(ACodePage);
  }
}

bool IsSevenBit(std::string_view AText) {
  // Eight bytes at a time, then the rest.
  const char* p = AText.data();
  size_t left = AText.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    if (word & 0x8080808080808080u) return false;
  }
  for (; left > 0; ++p, --left)
    if (static_cast<unsigned char>(*p) >= 0x80) return false;
  return true;
}

namespace {

// Code pages that encode each character on its own (no state, no combining)
// in one or two bytes: what a text takes is the sum of what its characters
// take.
bool EncodesCharactersAlone(int ACodePage) {
  return ACodePage == 932 || ACodePage == 936 || ACodePage == 949 || ACodePage == 950 || ACodePage == 874 ||
         (ACodePage >= 1250 && ACodePage <= 1257);
}

// EncodedLength by the lengths of the text's characters, each encoded once
// per process and code page and remembered (texts of characters outside the
// Basic Multilingual Plane, or that are not UTF-8, are not taken: false).
bool LengthByCharacters(std::string_view AUtf8, int ACodePage, size_t& ABytes) {
  using TTable = std::array<uint8_t, 0x10000>;  // bytes per character, 0: not yet known
  static std::mutex Lock;
  static std::map<int, std::unique_ptr<TTable>> Tables;
  std::lock_guard<std::mutex> guard(Lock);
  std::unique_ptr<TTable>& table = Tables[ACodePage];
  if (!table) table = std::make_unique<TTable>(TTable{});
  size_t bytes = 0, i = 0;
  while (i < AUtf8.size()) {
    // Characters of the Basic Multilingual Plane in valid UTF-8 only.
    const size_t start = i;
    char32_t cp;
    if (!Utf8Next(AUtf8, i, cp) || cp >= 0x10000) return false;
    const size_t n = i - start;
    if (n == 1) {
      ++bytes;
      continue;
    }
    uint8_t& length = (*table)[cp];
    if (length == 0)
      length = static_cast<uint8_t>(Convert(AUtf8.substr(start, n), Converter(ACodePage, true), true).size());
    bytes += length;
  }
  ABytes = bytes;
  return true;
}

// The bytes of each character of the Basic Multilingual Plane in one code
// page that encodes characters alone, each found by iconv the first time it
// is met: converting a text character by character then gives exactly the
// bytes iconv gives for the whole text, without a call per text.
struct TCharBytes {
  uint8_t State;     // csUnknown, csUnmappable, csLong (more bytes than fit) or the byte count
  uint8_t Bytes[3];
};
enum : uint8_t { csUnknown = 0, csUnmappable = 0xFE, csLong = 0xFF };

struct TEncodeTable {
  bool AsciiSame = false;  // ASCII is written as itself
  std::array<TCharBytes, 0x10000> Chars{};
};

// The table of ACodePage (the caller holds GEncodeTablesLock).
std::mutex GEncodeTablesLock;
TEncodeTable& EncodeTableFor(int ACodePage) {
  static std::map<int, std::unique_ptr<TEncodeTable>> Tables;
  std::unique_ptr<TEncodeTable>& table = Tables[ACodePage];
  if (!table) {
    table = std::make_unique<TEncodeTable>();
    std::string ascii;
    for (int c = 1; c < 0x80; ++c) ascii.push_back(static_cast<char>(c));
    table->AsciiSame = Convert(ascii, Converter(ACodePage, true), true) == ascii;
  }
  return *table;
}

// Finds the bytes of one character (its UTF-8 bytes in AChar).
TCharBytes EncodeOneCharacter(std::string_view AChar, int ACodePage) {
  iconv_t cd = Converter(ACodePage, true);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char out[16];
  char* in = const_cast<char*>(AChar.data());
  size_t inLeft = AChar.size();
  char* outPtr = out;
  size_t outLeft = sizeof out;
  TCharBytes result{};
  if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) ||
      iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1)) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    result.State = errno == EILSEQ ? csUnmappable : csLong;
    return result;
  }
  const size_t n = static_cast<size_t>(outPtr - out);
  if (n == 0 || n > sizeof result.Bytes) {
    result.State = csLong;
    return result;
  }
  result.State = static_cast<uint8_t>(n);
  std::memcpy(result.Bytes, out, n);
  return result;
}

// EncodeText for the code pages that encode characters alone: runs of ASCII
// copied, other characters from the table.  From a character the table does
// not take on (invalid UTF-8, outside the Basic Multilingual Plane) the rest
// goes through iconv, which starts in the same state at any character.
// The bytes are appended to AOut (which AUtf8 must not lie in).  False
// (AOut untouched) where the code page writes ASCII otherwise.
bool EncodeByCharacters(std::string_view AUtf8, int ACodePage, TUnmappableText AReplace, std::string& AOut) {
  std::lock_guard<std::mutex> guard(GEncodeTablesLock);
  TEncodeTable& table = EncodeTableFor(ACodePage);
  if (!table.AsciiSame) return false;
  AOut.reserve(AOut.size() + AUtf8.size());
  const char* const data = AUtf8.data();
  const size_t size = AUtf8.size();
  size_t i = 0;
  while (i < size) {
    size_t run = i;
    while (run < size && static_cast<unsigned char>(data[run]) < 0x80) ++run;
    AOut.append(data + i, run - i);
    i = run;
    if (i >= size) break;
    size_t next = i;
    char32_t cp;
    if (!Utf8Next(AUtf8, next, cp) || cp >= 0x10000) {
      AOut += Convert(AUtf8.substr(i), Converter(ACodePage, true), true, AReplace);
      break;
    }
    TCharBytes& entry = table.Chars[cp];
    if (entry.State == csUnknown) entry = EncodeOneCharacter(AUtf8.substr(i, next - i), ACodePage);
    if (entry.State == csUnmappable)
      AOut += AReplace ? AReplace(cp) : std::string("?");
    else if (entry.State == csLong)
      AOut += Convert(AUtf8.substr(i, next - i), Converter(ACodePage, true), true, AReplace);
    else
      AOut.append(reinterpret_cast<const char*>(entry.Bytes), entry.State);
    i = next;
  }
  return true;
}

std::string EncodeNonAscii(std::string_view AUtf8, int ACodePage, TUnmappableText AReplace) {
  std::string out;
  if (EncodesCharactersAlone(ACodePage) && EncodeByCharacters(AUtf8, ACodePage, AReplace, out)) return out;
  return Convert(AUtf8, Converter(ACodePage, true), true, AReplace);
}

}  // namespace

size_t EncodedLength(std::string_view AUtf8, int ACodePage) {
  if (ACodePage == CP_UTF8) return AUtf8.size();
  if (ACodePage == 936) {
    // Texts of ASCII and the common ideographs (U+4E00 to U+9FA5, two bytes
    // each) are counted without encoding them.
    size_t bytes = 0, i = 0;
    while (i < AUtf8.size()) {
      size_t next = i;
      char32_t cp;
      if (!Utf8Next(AUtf8, next, cp) || (cp >= 0x80 && (cp < 0x4E00 || cp > 0x9FA5))) break;
      bytes += cp < 0x80 ? 1 : 2;
      i = next;
    }
    if (i == AUtf8.size()) return bytes;
  } else if (IsSevenBit(AUtf8)) {
    return AUtf8.size();
  }
  size_t bytes = 0;
  if (EncodesCharactersAlone(ACodePage) && LengthByCharacters(AUtf8, ACodePage, bytes)) return bytes;
  return EncodeText(AUtf8, ACodePage).size();
}

void AppendEncodedText(std::string& AOut, std::string_view AUtf8, int ACodePage) {
  if (ACodePage == CP_UTF8 || IsSevenBit(AUtf8)) {
    AOut.append(AUtf8);
    return;
  }
  if (EncodesCharactersAlone(ACodePage) && EncodeByCharacters(AUtf8, ACodePage, nullptr, AOut)) return;
  AOut += Convert(AUtf8, Converter(ACodePage, true), true);
}

std::string EncodeText(std::string_view AUtf8, int ACodePage) {
  if (ACodePage == CP_UTF8 || IsSevenBit(AUtf8)) return std::string(AUtf8);
  return EncodeNonAscii(AUtf8, ACodePage, nullptr);
}

std::string EncodeText(std::string_view AUtf8, int ACodePage, TUnmappableText AReplace) {
  if (ACodePage == CP_UTF8 || IsSevenBit(AUtf8)) return std::string(AUtf8);
  return EncodeNonAscii(AUtf8, ACodePage, AReplace);
}

bool TryDecodeText(std::string_view ABytes, int ACodePage, std::string& AOut, size_t& ABadOffset) {
  AOut.clear();
  if (ACodePage == CP_UTF8 || IsSevenBit(ABytes)) {
    AOut.assign(ABytes);
    return true;
  }
  iconv_t cd = Converter(ACodePage, false);
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  AOut.resize(ABytes.size() * 3 / 2 + 16);
  char* in = const_cast<char*>(ABytes.data());
  size_t inLeft = ABytes.size();
  char* outPtr = AOut.data();
  size_t outLeft = AOut.size();
  while (inLeft > 0) {
    if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)) break;
    if (errno == E2BIG) {
      const size_t used = static_cast<size_t>(outPtr - AOut.data());
      AOut.resize(AOut.size() * 2 + 16);
      outPtr = AOut.data() + used;
      outLeft = AOut.size() - used;
      continue;
    }
    ABadOffset = static_cast<size_t>(in - ABytes.data());
    AOut.resize(static_cast<size_t>(outPtr - AOut.data()));
    return false;
  }
  AOut.resize(static_cast<size_t>(outPtr - AOut.data()));
  return true;
}

std::string DecodeText(std::string_view ABytes, int ACodePage) {
  if (ACodePage == CP_UTF8 || IsSevenBit(ABytes)) return std::string(ABytes);
  return Convert(ABytes, Converter(ACodePage, false), false);
}

namespace {

// UTF-8 to UTF-16 appended to AOut.  An invalid byte becomes U+FFFD, or,
// with AStopAtInvalid, ends the conversion with false.
bool DecodeUtf8(std::string_view s, std::u16string& out, bool AStopAtInvalid) {
  size_t i = 0;
  while (i < s.size()) {
    char32_t cp;
    if (!Utf8Next(s, i, cp) && AStopAtInvalid) return false;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return true;
}

}  // namespace

std::u16string Utf8ToUtf16(std::string_view s) {
  std::u16string out;
  out.reserve(s.size());
  DecodeUtf8(s, out, false);
  return out;
}

bool TryUtf8ToUtf16(std::string_view AUtf8, std::u16string& AOut) {
  AOut.clear();
  return DecodeUtf8(AUtf8, AOut, true);
}

std::string Utf16ToUtf8(std::u16string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char32_t cp = s[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;
    }
    Utf8Append(out, cp);
  }
  return out;
}

}  // namespace kv
