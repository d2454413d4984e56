// Table header and field descriptors of `TXBase`: writing a new table
// (`CreateTable`, with its memo file) and reading and checking the header of an
// open table (`ReadHeader`).
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "dbf/XBase.h"
#include "dbf/XBaseFileFormat.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"

namespace kv {

using namespace xbase;

namespace xbase {

// Called by CreateTable with SystemCodePage() to fill header byte 29; any code page not listed
// here, UTF-8 included, yields 0 and leaves the table without a mark.
uint8_t CodePageMark(int ACodePage) {
  switch (ACodePage) {
    case 936:
      return 0x4D;
    case 1252:
      return 0x03;
    case 932:
      return 0x13;
    case 949:
      return 0x4E;
    case 950:
      return 0x4F;
    case 874:
      return 0x50;
    case 1250:
      return 0xC8;
    case 1251:
      return 0xC9;
    case 1253:
      return 0xCB;
    case 1254:
      return 0xCA;
    case 1255:
      return 0x7D;
    case 1256:
      return 0x7E;
    case 1257:
      return 0xCC;
    default:
      return 0x00;
  }
}

}  // namespace xbase

namespace {

// Only a..z change, so bytes of multi-byte encoded names pass through untouched.
char UpperAscii(char C) { return (C >= 'a' && C <= 'z') ? static_cast<char>(C - 'a' + 'A') : C; }

// Applies the fixed sizes of the typed fields; returns true for memo types.
bool FixFieldSize(TDBFFieldStruct& AField) {
  // Upper-cased before the lookup so that 'n' gets N's size; a type not in the table, C included,
  // keeps the length and decimals the caller gave.
  AField.FieldType = UpperAscii(AField.FieldType);
  struct TFixed {
    char Type;
    uint8_t Length, Decimals;
  };
  // For example, an N field given length 5 becomes 20 bytes with 2 decimals.
  static constexpr TFixed Fixed[] = {{'D', 8, 0}, {'T', 8, 0}, {'N', 20, 2}, {'Y', 8, 2}, {'F', 8, 2},
                                     {'I', 8, 0}, {'L', 1, 0}, {'M', 10, 0}, {'G', 10, 0}};
  for (const TFixed& f : Fixed)
    if (f.Type == AField.FieldType) {
      AField.FieldLength = f.Length;
      AField.FieldDecimals = f.Decimals;
    }
  return AField.FieldType == 'M' || AField.FieldType == 'G';
}

// Writes a file whole; file errors reach the caller as the stream errors.
void WriteNewFile(const std::string& APath, const std::vector<uint8_t>& ABytes) {
  // fmCreate replaces an existing file; a failed create or short write raises the stream error to
  // the caller.
  TFileStream f(APath, fmCreate);
  f.WriteBuffer(ABytes.data(), ABytes.size());
}

}  // namespace

std::string TXBase::TableFileName(const std::string& AFileName) {
  // "a.DBF" stays as it is, "a.txt" becomes "a.txt.dbf" and "a" becomes "a.dbf".
  return SameTextAscii(ExtractFileExt(AFileName), ".dbf") ? AFileName : AFileName + ".dbf";
}

std::string TXBase::MemoFileName(const std::string& ATableFileName) {
  // Only the exact extension ".DBF" gives ".DBT"; ".Dbf" or ".dbf" gives ".dbt".
  return ChangeFileExt(ATableFileName, ExtractFileExt(ATableFileName) == ".DBF" ? ".DBT" : ".dbt");
}

bool TXBase::HasMemoField(const std::vector<TDBFFieldStruct>& AFields) {
  for (const TDBFFieldStruct& field : AFields) {
    char type = UpperAscii(field.FieldType);
    if (type == 'M' || type == 'G') return true;
  }
  return false;
}

void TXBase::CheckTableLimits(const std::vector<TDBFFieldStruct>& AFields) {
  if (AFields.size() > static_cast<size_t>(MaxFields))
    throw EXBaseException(std::string(MsgTooManyFields) + ": " + std::to_string(AFields.size()) + " > " +
                          std::to_string(MaxFields));
  // Starts at 1 for the deletion flag; with fields C 50, N and D the total is 1 + 50 + 20 + 8 =
  // 79.
  uint64_t recordLength = 1;
  // Taken by value, so fixing the sizes leaves the caller's fields unchanged.
  for (TDBFFieldStruct field : AFields) {
    FixFieldSize(field);
    recordLength += field.FieldLength;
  }
  if (recordLength > static_cast<uint64_t>(MaxRecordLength))
    throw EXBaseException(std::string(MsgRecordTooLong) + ": " + std::to_string(recordLength) + " > " +
                          std::to_string(MaxRecordLength));
}

void TXBase::CreateTable(const std::string& AFileName, const std::vector<TDBFFieldStruct>& AFields) {
  std::vector<TDBFFieldStruct> fields = AFields;
  std::string path = TableFileName(AFileName);

  bool memo = false;
  uint64_t recordLength = 1;
  for (TDBFFieldStruct& field : fields) {
    // The call comes first so every field is sized; written as `memo || ...` it would be skipped
    // after the first memo field.
    memo = FixFieldSize(field) || memo;
    recordLength += field.FieldLength;
  }
  // 32-byte header, 32 bytes per descriptor and the terminator: 3 fields give 129.
  uint64_t headerLength = HeaderSize * fields.size() + HeaderSize + 1;
  // Lengths that do not fit their 16-bit header slots would make a file no
  // reader can walk.
  if (headerLength > 0xFFFF || recordLength > 0xFFFF) throw EXBaseException(MsgTableTooLarge);

  // One byte past the header holds the end-of-file mark of an empty table; zero fill leaves the
  // record count at 0 and pads the names.
  std::vector<uint8_t> bytes(headerLength + 1, 0);
  int year, month, day;
  DecodeDate(Date(), year, month, day);
  bytes[HdrVersion] = memo ? VersionMemo : VersionPlain;
  bytes[HdrYear] = static_cast<uint8_t>(year - 1900);
  bytes[HdrMonth] = static_cast<uint8_t>(month);
  bytes[HdrDay] = static_cast<uint8_t>(day);
  PutU16(&bytes[HdrHeaderLength], static_cast<uint16_t>(headerLength));
  PutU16(&bytes[HdrRecordLength], static_cast<uint16_t>(recordLength));
  bytes[HdrCodePageMark] = CodePageMark(SystemCodePage());
  uint8_t* desc = &bytes[HeaderSize];
  for (const TDBFFieldStruct& field : fields) {
    std::string name = UpperCaseAscii(ToSystemBytes(field.FieldName));
    // At most the first 11 encoded bytes are kept; a shorter name is followed by zeros, where
    // ReadHeader's strnlen stops.
    for (size_t i = 0; i < name.size() && i < FieldNameSize; ++i) desc[i] = static_cast<uint8_t>(name[i]);
    desc[DescType] = static_cast<uint8_t>(field.FieldType);
    desc[DescLength] = field.FieldLength;
    desc[DescDecimals] = field.FieldDecimals;
    desc += DescriptorSize;
  }
  bytes[headerLength - 1] = HeaderTerminator;
  bytes[headerLength] = EndOfFile;
  WriteNewFile(path, bytes);

  if (memo) {
    // The memo file's header block: next free block 1, the rest zero.
    std::vector<uint8_t> block(MemoBlockSize, 0);
    // Block 0 is this header, so the first memo text goes to block 1.
    PutU32(block.data(), 1);
    WriteNewFile(MemoFileName(path), block);
  }
}

void TXBase::ReadHeader() {
  // Collected records first: the header is read from the file.
  if (FHeaderValid) Flush();
  // Cleared before any check, so every failure path leaves record access refused.
  FHeaderValid = false;
  FBlankRecno = 0;
  try {
    if (!FIsOpen || !FDataStream) throw EXBaseException(MsgReadHeader);
    int64_t fileSize = FDataStream->Size();
    std::array<uint8_t, HeaderSize> header{};
    if (fileSize < static_cast<int64_t>(HeaderSize)) throw EXBaseException(MsgReadHeader);
    FDataStream->ReadBufferAt(0, header.data(), header.size());

    int headerLength = GetU16(&header[HdrHeaderLength]);
    int recordLength = GetU16(&header[HdrRecordLength]);
    int64_t recordCount = GetU32(&header[HdrRecordCount]);
    // The field count is derived from the header length, rounded to the
    // nearest integer with halves to even.
    long fieldCount = std::lrint((headerLength - 33) / 32.0);
    // The descriptors must lie inside the header, a record must fit FRecordBuf, and every counted
    // record must lie inside the file: 129 + 10 × 79 needs at least 919 bytes.
    bool fits = fieldCount >= 0 && fieldCount <= MaxFields && headerLength >= 32 * (fieldCount + 1) + 1 &&
                recordLength >= 1 && recordLength <= MaxRecordLength && recordCount < INT32_MAX &&
                headerLength + recordCount * recordLength <= fileSize;
    if (!fits) throw EXBaseException(MsgReadHeader);

    std::array<std::array<uint8_t, DescriptorSize>, MaxFields> descs{};
    // Only fieldCount descriptors are read; the rest stay zero.
    FDataStream->ReadBufferAt(HeaderSize, descs.data(), DescriptorSize * static_cast<size_t>(fieldCount));
    // Each field's 1-based position in the record: the deletion flag is
    // position 1.  The fields must exactly fill the record.
    uint32_t position = 2;
    std::vector<std::string> names;
    for (long i = 0; i < fieldCount; ++i) {
      // With C 50 then N 20 the positions are 2 and 52; the loop ends at 72, so the record length
      // must be 71.
      PutU32(&descs[i][DescPosition], position);
      position += descs[i][DescLength];
      const char* name = reinterpret_cast<const char*>(descs[i].data());
      // strnlen caps the name at 11 bytes when the stored name has no zero after it.
      names.push_back(UpperCaseAscii(std::string(name, strnlen(name, FieldNameSize))));
    }
    if (position != static_cast<uint32_t>(recordLength) + 1) throw EXBaseException(MsgReadHeader);

    // Members change only after every check has passed.
    FHeader = header;
    FFieldDescs = descs;
    FFirstOfName.assign(names.size(), true);
    // A name's later repeats are marked false: names A, B, A give true, true, false.
    for (size_t i = 0; i < names.size(); ++i)
      for (size_t j = 0; j < i && FFirstOfName[i]; ++j) FFirstOfName[i] = names[j] != names[i];
    FFieldNames = std::move(names);
    FLastFieldIndex = 0;
    FFieldCount = static_cast<int32_t>(fieldCount);
    FHeaderValid = true;
    FRecno = 1;
    // Inside the try, so a record that cannot be read also fails the header and clears the state.
    ReadRecord();
  } catch (const Exception&) {
    // A zeroed header makes RecordCount 0, so ReadRecord does nothing, and WriteRecord and Append
    // refuse while FHeaderValid is false.
    FHeader.fill(0);
    FFieldCount = 0;
    FFieldNames.clear();
    FFirstOfName.clear();
    FRecno = 0;
    FHeaderValid = false;
    throw EXBaseException(MsgReadHeader);
  }
}

}  // namespace kv
