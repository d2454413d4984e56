// CSV loader: splits the text into rows of values, checks their shape and
// turns the columns into fields.
#include "load/CsvLoader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/data/ColumnProfile.h"
#include "platform/data/DBFields.h"
#include "platform/data/ScopeGuards.h"
#include "platform/system/Files.h"
#include "platform/system/LargeMemory.h"
#include "platform/system/Streams.h"
#include "platform/system/Utf8.h"

namespace kv {

namespace {

// One value of a row: where its bytes are and whether it was quoted (a
// quoted empty value is an empty text, not a null).  Most values are a piece
// of the text itself; a quoted value with doubled quotes or with characters
// after its closing quote is rewritten into the row's buffer, and Source is
// then where it starts in the text (its rewritten form is shorter).
struct TCsvValue {
  size_t Offset;
  size_t Length;
  bool InBuffer;
  bool Quoted;
  size_t Source;
};

struct TCsvRow {
  int Line = 0;  // line the row starts on, from 1
  std::vector<TCsvValue> Values;
  std::string Buffer;

  std::string_view Text(std::string_view ASource, size_t AIndex) const {
    const TCsvValue& v = Values[AIndex];
    return std::string_view((v.InBuffer ? Buffer.data() : ASource.data()) + v.Offset, v.Length);
  }
  bool IsNull(size_t AIndex) const { return Values[AIndex].Length == 0 && !Values[AIndex].Quoted; }
};

// The length of the valid UTF-8 sequence at APos, 0 when it is not one.
size_t Utf8SequenceLength(std::string_view s, size_t APos) {
  size_t next = APos;
  char32_t code;
  return Utf8Next(s, next, code) ? next - APos : 0;
}

constexpr bool EndsValue(char c) { return c == ',' || c == '\n' || c == '\r'; }

// The bytes that a value runs on over without a look: ASCII other than the
// separator, line breaks and NUL; and, in a text already checked, every byte
// but the separator and line breaks.
struct TPlainBytes {
  bool Plain[256] = {};
  constexpr explicit TPlainBytes(bool AChecked) {
    for (int c = 1; c < 0x100; ++c) Plain[c] = !EndsValue(static_cast<char>(c)) && (AChecked || c < 0x80);
  }
};
constexpr TPlainBytes PlainBytes(false);
constexpr TPlainBytes CheckedPlainBytes(true);

// Splits the text into rows of values.  Every character of a value is checked
// to be UTF-8 as it is read, so an error names the line it is on.  A reader
// made with AChecked reads a text that another reader has read whole without
// an error, and skips the check.
class TCsvReader {
 public:
  TCsvReader(std::string_view AText, const std::string& AName, bool AChecked = false)
      : FText(AText), FName(AName), FChecked(AChecked), FPlain(AChecked ? CheckedPlainBytes.Plain : PlainBytes.Plain) {
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;
  }

  // The next row; false at the end of the text.
  bool Next(TCsvRow& ARow) {
    // Skip empty lines.
    while (FPos < FText.size() && (FText[FPos] == '\n' || FText[FPos] == '\r')) NewLine();
    if (FPos >= FText.size()) return false;
    ARow.Line = FLine;
    ARow.Values.clear();
    ARow.Buffer.clear();
    for (;;) {
      ReadValue(ARow);
      if (FPos >= FText.size()) return true;
      if (FText[FPos] == ',') {
        ++FPos;
        continue;
      }
      NewLine();
      return true;
    }
  }

  [[noreturn]] void Fail(int ALine, const std::string& AWhat) const {
    throw EDatabaseError(FName + ", line " + std::to_string(ALine) + ": " + AWhat);
  }

 private:
  // Of eight bytes read as one little-endian word, the separators and line
  // breaks, and, in a text not checked yet, NUL and the bytes that are not
  // ASCII: a high bit set in each such byte (and maybe in bytes after the
  // first of them), zero when there is none.
  uint64_t BytesToLookAt(uint64_t AWord) const {
    constexpr uint64_t ones = 0x0101010101010101u, highs = 0x8080808080808080u;
    const auto zeroByte = [](uint64_t x) { return (x - ones) & ~x & highs; };
    uint64_t found = zeroByte(AWord ^ (ones * ',')) | zeroByte(AWord ^ (ones * '\n')) | zeroByte(AWord ^ (ones * '\r'));
    if (!FChecked) found |= zeroByte(AWord) | (AWord & highs);
    return found;
  }
  // The index of the first byte marked in a nonzero mask of BytesToLookAt.
  static size_t FirstMarkedByte(uint64_t AFound) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    return static_cast<size_t>(__builtin_ctzll(AFound)) / 8;
#else
    return 0;  // the byte-by-byte look finds it
#endif
  }

  // Consumes one line break (LF, CR LF or CR).
  void NewLine() {
    if (FText[FPos] == '\r' && FPos + 1 < FText.size() && FText[FPos + 1] == '\n') ++FPos;
    ++FPos;
    ++FLine;
  }

  // Steps over one UTF-8 character of a value, checking its encoding.
  void SkipChar() {
    if (FChecked) {
      ++FPos;  // a byte of a character known to be whole
      return;
    }
    if (static_cast<unsigned char>(FText[FPos]) < 0x80) {
      // NUL ends strings in the files this data goes to: refused, not written raw.
      if (FText[FPos] == '\0') Fail(FLine, "the text holds a NUL character");
      ++FPos;
      return;
    }
    size_t n = Utf8SequenceLength(FText, FPos);
    if (n == 0) Fail(FLine, "the text is not valid UTF-8");
    FPos += n;
  }

  // Reads one value up to the separator or line break that ends it (not
  // consumed) or the end of the text.
  void ReadValue(TCsvRow& ARow) {
    const size_t start = FPos;
    if (FPos >= FText.size() || FText[FPos] != '"') {
      for (;;) {
        const char* const text = FText.data();
        const size_t size = FText.size();
        size_t pos = FPos;
        // Eight bytes at a time up to the first one to look at, then byte by byte.
        while (pos + 8 <= size) {
          uint64_t word;
          std::memcpy(&word, text + pos, sizeof word);
          if (const uint64_t found = BytesToLookAt(word)) {
            pos += FirstMarkedByte(found);
            break;
          }
          pos += 8;
        }
        while (pos < size && FPlain[static_cast<unsigned char>(text[pos])]) ++pos;
        FPos = pos;
        if (FPos >= FText.size() || EndsValue(FText[FPos])) break;
        SkipChar();  // a non-ASCII character
      }
      ARow.Values.push_back({start, FPos - start, false, false, start});
      return;
    }
    // A quoted value that is the plain piece of text between its quotes.
    const int startLine = FLine;
    ++FPos;
    for (;;) {
      if (FPos >= FText.size()) Fail(startLine, "a quoted value is not closed");
      const char c = FText[FPos];
      if (c == '"') break;
      if (c == '\n' || c == '\r')
        NewLine();
      else
        SkipChar();
    }
    const size_t end = FPos++;
    if (FPos >= FText.size() || EndsValue(FText[FPos])) {
      ARow.Values.push_back({start + 1, end - start - 1, false, true, start + 1});
      return;
    }
    // Doubled quotes or text after the closing quote: read it again into the buffer.
    FPos = start;
    FLine = startLine;
    const size_t offset = ARow.Buffer.size();
    ReadQuoted(ARow.Buffer, startLine);
    // Text after the closing quote up to the next separator is kept as written.
    while (FPos < FText.size() && !EndsValue(FText[FPos])) {
      const size_t from = FPos;
      SkipChar();
      ARow.Buffer.append(FText, from, FPos - from);
    }
    ARow.Values.push_back({offset, ARow.Buffer.size() - offset, true, true, start});
  }

  // Reads a quoted value from its opening quote on into AValue.
  void ReadQuoted(std::string& AValue, int AStartLine) {
    ++FPos;
    for (;;) {
      if (FPos >= FText.size()) Fail(AStartLine, "a quoted value is not closed");
      const size_t from = FPos;
      const char c = FText[FPos];
      if (c == '"') {
        if (FPos + 1 < FText.size() && FText[FPos + 1] == '"') {
          AValue.push_back('"');
          FPos += 2;
          continue;
        }
        ++FPos;
        return;
      }
      if (c == '\n' || c == '\r')
        NewLine();
      else
        SkipChar();
      AValue.append(FText, from, FPos - from);
    }
  }

  std::string_view FText;
  std::string FName;
  bool FChecked;
  const bool* FPlain;
  size_t FPos = 0;
  int FLine = 1;
};

[[noreturn]] void FailCount(const TCsvReader& AReader, const TCsvRow& ARow, size_t AColumns) {
  const size_t n = ARow.Values.size();
  AReader.Fail(ARow.Line, std::to_string(n) + (n == 1 ? " value" : " values") + ", but the header names " +
                              std::to_string(AColumns) + " columns");
}

// How the second pass stores the values of a column.
enum TStoreKind { skText, skInteger, skFloat, skDateTime, skBoolean, skField };

TStoreKind StoreKindOf(TFieldType AType) {
  switch (AType) {
    case ftString:
    case ftMemo:
      return skText;
    case ftInteger:
    case ftLargeint:
      return skInteger;
    case ftFloat:
      return skFloat;
    case ftDate:
    case ftDateTime:
      return skDateTime;
    case ftBoolean:
      return skBoolean;
    default:
      return skField;
  }
}

// Two passes over the text.  The first checks every row and profiles the
// columns, so that nothing changes in the dataset when the text has an error
// and the field types are known before any value is stored; the second reads
// the rows again and stores each value in its field's canonical form, the
// way the field's SetAsString would (values a fast reader does not take go
// through the field itself).  The text becomes the dataset's text pool:
// text values stay where they are, a rewritten one (doubled quotes) is
// written over its own quoted form.
void LoadCsvBytes(TLargeVector<char>&& ABytes, const std::string& AName, TMemDataSet& ADataSet,
                  const TLoadProgress& AProgress) {
  const std::string_view AText(ABytes.data(), ABytes.size());
  TCsvReader reader(AText, AName);
  TCsvRow row;
  if (!reader.Next(row))
    throw EDatabaseError(AName + ": the file is empty (a header row naming the columns is needed)");
  std::vector<std::string> names;
  names.reserve(row.Values.size());
  std::unordered_set<std::string> seen;  // the names in upper case (A to Z), to find a repeated one at once
  seen.reserve(row.Values.size());
  for (size_t i = 0; i < row.Values.size(); ++i) {
    std::string name = Trim(row.Text(AText, i));
    if (name.empty()) name = "Column" + std::to_string(i + 1);
    if (!seen.insert(UpperCaseAscii(name)).second)
      reader.Fail(row.Line, "the header names the column \"" + name + "\" twice");
    names.push_back(name);
  }
  const size_t columns = names.size();

  std::vector<TColumnProfile> profiles(columns);
  size_t records = 0;
  while (reader.Next(row)) {
    if (row.Values.size() != columns) FailCount(reader, row, columns);
    for (size_t c = 0; c < columns; ++c) {
      if (row.IsNull(c))
        profiles[c].AddNull();
      else
        profiles[c].AddText(row.Text(AText, c));
    }
    ++records;
    if (AProgress && records % LoadProgressStep == 0) AProgress(static_cast<int>(records));
  }
  if (records > size_t(std::numeric_limits<int>::max())) reader.Fail(row.Line, "too many rows for a dataset");
  if (AProgress) AProgress(static_cast<int>(records));

  ADataSet.Close();
  ADataSet.FieldDefs().Clear();
  std::vector<TStoreKind> kinds(columns);
  std::vector<bool> dates(columns);  // date fields keep the day only
  for (size_t c = 0; c < columns; ++c) {
    int size = 0;
    TFieldType type = profiles[c].Resolve(ftUnknown, 0, size);
    ADataSet.FieldDefs().Add(names[c], type, size);
    kinds[c] = StoreKindOf(type);
    dates[c] = type == ftDate;
  }
  ADataSet.CreateDataSet();
  ADataSet.Reserve(records);
  profiles.clear();

  TDisabledControls disabled(ADataSet);
  ADataSet.AppendRecords(records);
  ADataSet.AdoptTextPool(std::move(ABytes));
  // The pool's bytes are the text's (moving a vector keeps its block).
  char* const pool = const_cast<char*>(ADataSet.TextPoolData());
  TCsvReader again(AText, AName, true);
  again.Next(row);  // the header
  for (int r = 0; again.Next(row); ++r) {
    for (size_t c = 0; c < columns; ++c) {
      if (row.IsNull(c)) continue;
      const std::string_view text = row.Text(AText, c);
      const int f = static_cast<int>(c);
      int64_t i;
      double d;
      switch (kinds[c]) {
        case skText: {
          const TCsvValue& value = row.Values[c];
          // The reader is past the value's bytes, so its rewritten form can go over them.
          if (value.InBuffer) std::memmove(pool + value.Source, text.data(), text.size());
          ADataSet.StorePoolText(r, f, value.InBuffer ? value.Source : value.Offset, text.size());
          continue;
        }
        case skInteger:
          if (!ReadIntegerText(text, i)) break;
          ADataSet.StoreInteger(r, f, i);
          continue;
        case skFloat:
          if (!ReadNumberText(text, d)) break;
          ADataSet.StoreFloat(r, f, d);
          continue;
        case skDateTime:
          if (!ReadDateTimeText(text, d)) break;
          ADataSet.StoreFloat(r, f, dates[c] ? std::trunc(d) : d);
          continue;
        case skBoolean:
          if (SameTextAscii(text, "true") || SameTextAscii(text, "false")) {
            ADataSet.StoreInteger(r, f, SameTextAscii(text, "true") ? 1 : 0);
            continue;
          }
          break;
        default:
          break;
      }
      // Through the field itself, with its conversion and its message.
      try {
        ADataSet.SetRecNo(r + 1);
        ADataSet.Edit();
        ADataSet.Fields(f)->SetAsString(std::string(text));
        ADataSet.Post();
      } catch (const Exception& e) {
        ADataSet.Cancel();
        ADataSet.TrimTextPool();
        again.Fail(row.Line, e.Message());
      }
    }
  }
  ADataSet.TrimTextPool();
  ADataSet.First();
}

TLargeVector<char> LargeCopy(std::string_view AText) { return TLargeVector<char>(AText.begin(), AText.end()); }

}  // namespace

void LoadCsvText(const std::string& AText, const std::string& AName, TMemDataSet& ADataSet,
                 const TLoadProgress& AProgress) {
  LoadCsvBytes(LargeCopy(AText), AName, ADataSet, AProgress);
}

void LoadCsvFile(const std::string& AFileName, TMemDataSet& ADataSet, const TLoadProgress& AProgress, int ACodePage) {
  const bool standardInput = AFileName == "-";
  const std::string name = standardInput ? "standard input" : AFileName;
  if (!standardInput && DirectoryExists(AFileName))
    throw EDatabaseError("cannot read \"" + AFileName + "\": it is a folder");
  // The whole input in one large buffer, read to its end: the size a pipe,
  // a FIFO or a /proc file reports says nothing.
  TLargeVector<char> bytes;
  {
    const int fd = standardInput ? STDIN_FILENO : ::open(AFileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
      const int error = errno;
      throw EDatabaseError("cannot read \"" + AFileName + "\": " +
                           (error == ENOENT ? std::string("the file does not exist") : std::strerror(error)));
    }
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) bytes.reserve(size_t(st.st_size) + 1);
    size_t used = 0;
    for (;;) {
      if (bytes.size() - used < 65536) bytes.resize(std::max<size_t>(bytes.capacity(), used + 65536));
      const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        const int error = errno;
        if (!standardInput) ::close(fd);
        throw EDatabaseError("cannot read \"" + name + "\": " + std::strerror(error));
      }
      used += size_t(n);
    }
    if (!standardInput) ::close(fd);
    bytes.resize(used);
  }
  std::string_view text(bytes.data(), bytes.size());
  // A UTF-8 byte-order mark says UTF-8 whatever was asked; other encodings
  // become UTF-8 here, and a byte that does not decode names its line.
  if (ACodePage == CP_UTF8 || text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    LoadCsvBytes(std::move(bytes), name, ADataSet, AProgress);
    return;
  }
  std::string utf8;
  size_t bad = 0;
  if (!TryDecodeText(text, ACodePage, utf8, bad)) {
    int line = 1;
    for (size_t i = 0; i < bad; ++i)
      if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) ++line;
    throw EDatabaseError(name + ", line " + std::to_string(line) + ": the text is not valid " + CodePageName(ACodePage));
  }
  bytes = TLargeVector<char>();
  LoadCsvBytes(LargeCopy(utf8), name, ADataSet, AProgress);
}

}  // namespace kv
