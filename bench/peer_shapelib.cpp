// Peer for the CSV-to-dBASE comparison: writes a CSV file as a dBASE table
// with shapelib's DBF writer.  It uses nothing of KvPublic.
//
// It writes the table the export writes for the same CSV, so that the record
// bytes can be compared: fields F0, F1, ... of type C, one per CSV column,
// with the widths the export gives the column's kind:
//   integers (all within 32 bits)   11, the text as it is
//   integers beyond 32 bits         20
//   numbers with a fraction         20, in at most 15 significant digits
//   dates (yyyy-mm-dd)              12, written yyyymmdd
//   date-times (yyyy-mm-dd hh:nn:ss) 19, as they are (a time of 00:00:00 left out)
//   texts                           the longest value in GBK bytes, plus one
// Texts are converted to GBK (iconv); empty values leave their field blank.
// The CSV is read whole first (the widths must be known before the first
// record), then every record is written.
//
// The CSV is read as the benchmark writes it: UTF-8, a header row, values
// separated by commas, double quotes around values holding commas, quotes or
// line breaks, LF or CR LF line ends.
//
//     peer_shapelib IN.csv OUT.dbf
#include <iconv.h>
#include <shapefil.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum TKind { kEmpty, kInteger, kLargeInteger, kNumber, kDate, kDateTime, kText };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view s, size_t from, size_t to) {
  for (size_t i = from; i < to; ++i)
    if (!IsDigit(s[i])) return false;
  return to > from;
}

// The kind of one non-empty value.
TKind KindOf(std::string_view s) {
  if (s.size() == 10 && s[4] == '-' && s[7] == '-' && AllDigits(s, 0, 4) && AllDigits(s, 5, 7) && AllDigits(s, 8, 10))
    return kDate;
  if (s.size() == 19 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':' &&
      AllDigits(s, 0, 4) && AllDigits(s, 5, 7) && AllDigits(s, 8, 10) && AllDigits(s, 11, 13) && AllDigits(s, 14, 16) &&
      AllDigits(s, 17, 19))
    return kDateTime;
  size_t p = !s.empty() && s[0] == '-' ? 1 : 0;
  size_t digits = p;
  while (digits < s.size() && IsDigit(s[digits])) ++digits;
  if (digits == p) return kText;
  if (digits == s.size()) {
    if (digits - p > 1 && s[p] == '0') return kText;
    if (digits - p > 18) return kText;
    long long v = std::strtoll(std::string(s).c_str(), nullptr, 10);
    return v >= INT32_MIN && v <= INT32_MAX ? kInteger : kLargeInteger;
  }
  if (s[digits] != '.' || !AllDigits(s, digits + 1, s.size())) return kText;
  return kNumber;
}

// The kind of a column holding values of kinds A and B.
TKind Widen(TKind A, TKind B) {
  if (A == kEmpty) return B;
  if (B == kEmpty || A == B) return A;
  auto numeric = [](TKind k) { return k == kInteger || k == kLargeInteger || k == kNumber; };
  if (numeric(A) && numeric(B)) return A > B ? A : B;
  if ((A == kDate && B == kDateTime) || (A == kDateTime && B == kDate)) return kDateTime;
  return kText;
}

// Splits the text into values: each record's values in order, the values
// unquoted in place (an unquoted value is never longer than its quoted form).
// AWidth receives the number of values of the first record.
void SplitCsv(std::string& AText, std::vector<std::string_view>& AValues, size_t& AWidth) {
  char* p = AText.data();
  char* end = p + AText.size();
  AWidth = 0;
  bool firstRecord = true;
  while (p < end) {
    if (*p == '\n' || *p == '\r') {
      ++p;
      continue;
    }
    for (;;) {
      char* start = p;
      char* out = p;
      if (p < end && *p == '"') {
        ++p;
        while (p < end) {
          if (*p == '"') {
            if (p + 1 < end && p[1] == '"') {
              *out++ = '"';
              p += 2;
              continue;
            }
            ++p;
            break;
          }
          *out++ = *p++;
        }
        while (p < end && *p != ',' && *p != '\n' && *p != '\r') *out++ = *p++;
      } else {
        while (p < end && *p != ',' && *p != '\n' && *p != '\r') ++p;
        out = p;
      }
      AValues.emplace_back(start, static_cast<size_t>(out - start));
      if (firstRecord) ++AWidth;
      if (p < end && *p == ',') {
        ++p;
        continue;
      }
      break;
    }
    firstRecord = false;
  }
}

// UTF-8 to GBK.
class TGbk {
 public:
  TGbk() : FCd(iconv_open("GBK", "UTF-8")) {
    if (FCd == reinterpret_cast<iconv_t>(-1)) {
      std::perror("iconv_open");
      std::exit(1);
    }
  }
  ~TGbk() { iconv_close(FCd); }
  // The text in GBK (characters GBK lacks become "?").
  const std::string& Convert(std::string_view AText) {
    FOut.resize(AText.size() * 2 + 4);
    char* in = const_cast<char*>(AText.data());
    size_t inLeft = AText.size();
    char* out = FOut.data();
    size_t outLeft = FOut.size();
    iconv(FCd, nullptr, nullptr, nullptr, nullptr);
    while (inLeft > 0) {
      if (iconv(FCd, &in, &inLeft, &out, &outLeft) != static_cast<size_t>(-1)) break;
      // A character without a GBK form: one "?" for its UTF-8 sequence.
      size_t skip = 1;
      while (skip < inLeft && (static_cast<unsigned char>(in[skip]) & 0xC0) == 0x80) ++skip;
      in += skip;
      inLeft -= skip;
      *out++ = '?';
      --outLeft;
    }
    FOut.resize(FOut.size() - outLeft);
    return FOut;
  }

 private:
  iconv_t FCd;
  std::string FOut;
};

// A number in at most 15 significant digits, as the export writes it: plain
// from 1E-4 up to 1E15, otherwise "d.dddE-x" (no "+", no leading zeros).
const char* ShortestText(double AValue, char* AOut, size_t ASize) {
  std::snprintf(AOut, ASize, "%.15g", AValue);
  char* e = std::strchr(AOut, 'e');
  if (!e) return AOut;
  int exponent = std::atoi(e + 1);
  std::snprintf(e, ASize - static_cast<size_t>(e - AOut), "E%d", exponent);
  return AOut;
}

bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: peer_shapelib IN.csv OUT.dbf\n");
    return 2;
  }
  std::FILE* in = std::fopen(argv[1], "rb");
  if (!in) {
    std::perror(argv[1]);
    return 1;
  }
  std::string text;
  char chunk[1 << 16];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, in)) > 0;) text.append(chunk, n);
  std::fclose(in);
  if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);

  std::vector<std::string_view> values;
  size_t width = 0;
  SplitCsv(text, values, width);
  if (width == 0 || values.size() % width != 0) {
    std::fprintf(stderr, "%s: records of different lengths\n", argv[1]);
    return 1;
  }
  const size_t records = values.size() / width - 1;  // less the header row

  // Each column's kind and width.
  TGbk gbk;
  std::vector<TKind> kinds(width, kEmpty);
  std::vector<size_t> textBytes(width, 0);
  for (size_t r = 1; r <= records; ++r)
    for (size_t c = 0; c < width; ++c) {
      std::string_view v = values[r * width + c];
      if (v.empty()) continue;
      kinds[c] = Widen(kinds[c], KindOf(v));
      size_t bytes = IsAscii(v) ? v.size() : gbk.Convert(v).size();
      if (bytes > textBytes[c]) textBytes[c] = bytes;
    }

  DBFHandle table = DBFCreateEx(argv[2], "LDID/77");
  if (!table) {
    std::fprintf(stderr, "%s: cannot create\n", argv[2]);
    return 1;
  }
  for (size_t c = 0; c < width; ++c) {
    int length = 10;
    switch (kinds[c]) {
      case kInteger:
        length = 11;
        break;
      case kLargeInteger:
      case kNumber:
        length = 20;
        break;
      case kDate:
        length = 12;
        break;
      case kDateTime:
        length = 19;
        break;
      case kText:
        length = static_cast<int>(textBytes[c]) + 1;
        break;
      case kEmpty:
        length = 1;
        break;
    }
    if (length > 254) {
      std::fprintf(stderr, "column %zu: texts too long for a C field\n", c + 1);
      return 1;
    }
    std::string name = std::string(1, 'F').append(std::to_string(c));
    if (DBFAddField(table, name.c_str(), FTString, length, 0) < 0) {
      std::fprintf(stderr, "cannot add field %s\n", name.c_str());
      return 1;
    }
  }

  std::string value;
  char number[64];
  for (size_t r = 0; r < records; ++r)
    for (size_t c = 0; c < width; ++c) {
      std::string_view v = values[(r + 1) * width + c];
      const char* out;
      switch (v.empty() ? kEmpty : kinds[c]) {
        case kEmpty:
          out = "";
          break;
        case kNumber:
          out = ShortestText(std::strtod(std::string(v).c_str(), nullptr), number, sizeof number);
          break;
        case kDate:
          std::memcpy(number, v.data(), 4);
          std::memcpy(number + 4, v.data() + 5, 2);
          std::memcpy(number + 6, v.data() + 8, 2);
          number[8] = 0;
          out = number;
          break;
        case kDateTime:
          value.assign(v.substr(11) == "00:00:00" ? v.substr(0, 10) : v);
          out = value.c_str();
          break;
        case kText:
          value = IsAscii(v) ? std::string(v) : gbk.Convert(v);
          out = value.c_str();
          break;
        default:
          value.assign(v);
          out = value.c_str();
          break;
      }
      if (!DBFWriteStringAttribute(table, static_cast<int>(r), static_cast<int>(c), out)) {
        std::fprintf(stderr, "record %zu, field %zu: not written\n", r + 1, c + 1);
        return 1;
      }
    }
  DBFClose(table);
  return 0;
}
