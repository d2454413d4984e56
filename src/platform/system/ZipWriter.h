// The one ZIP writer of the program: packages of the spreadsheet writer and
// the word processor's OpenDocument tables.
//
// `TZipWriter` writes a ZIP archive front to back into a `TZipSink` (it never
// seeks, so the sink may be a file, a string or a pipe).  An entry is either
// given whole (`AddEntry`, stored or deflated, sizes in its local header) or
// streamed (`BeginEntry`, `Write`..., `EndEntry`: deflated as it comes, in
// bounded memory, its CRC and sizes in a data descriptor behind its data).
// `Finish` writes the central directory and the end record.
//
// Deflate is zlib's raw deflate at the level given to the constructor.
// Names are UTF-8 (the UTF-8 flag is set for names beyond ASCII).  Entries
// carry no time: every entry is dated 1980-01-01 00:00, so the same content
// gives the same bytes.
//
// Sizes and offsets from `AZip64From` on (4 GiB less one by default; tests
// lower it) are written in ZIP64 form: the extra field in the central
// directory (and in the local header of a whole entry), 8-byte sizes in the
// data descriptor of a streamed entry, and the ZIP64 end records when the
// directory's offset or size or the entry count needs them.
//
// Errors: the sink's exceptions pass through; zlib failing to start (out of
// memory) raises std::bad_alloc; calls out of order (Write without an open
// entry, an entry after Finish) raise std::logic_error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

// Where the archive's bytes go.
class TZipSink {
 public:
  virtual ~TZipSink() = default;
  virtual void Write(const void* AData, size_t ASize) = 0;
};

// A sink that appends to a string.
class TZipStringSink : public TZipSink {
 public:
  explicit TZipStringSink(std::string& AOut) : FOut(AOut) {}
  void Write(const void* AData, size_t ASize) override { FOut.append(static_cast<const char*>(AData), ASize); }

 private:
  std::string& FOut;
};

enum class TZipMethod : uint16_t { Stored = 0, Deflated = 8 };

class TZipWriter {
 public:
  // ALevel: zlib's deflate level (1 fastest to 9 smallest).
  explicit TZipWriter(TZipSink& ASink, int ALevel = 1, uint64_t AZip64From = 0xFFFFFFFFu);
  ~TZipWriter();
  TZipWriter(const TZipWriter&) = delete;
  TZipWriter& operator=(const TZipWriter&) = delete;

  // A whole entry.  A stored entry's bytes are written as they are.
  void AddEntry(std::string_view AName, std::string_view AData, TZipMethod AMethod);

  // A streamed, deflated entry: BeginEntry, any number of Write, EndEntry.
  void BeginEntry(std::string_view AName);
  void Write(const void* AData, size_t ASize);
  void Write(std::string_view AData) { Write(AData.data(), AData.size()); }
  void EndEntry();

  // The central directory and the end record; an open entry is ended first.
  void Finish();

  // Bytes written to the sink so far.
  uint64_t Position() const { return FPosition; }
  // Bytes written into the open or last entry before compression.
  uint64_t EntryBytesIn() const { return FIn; }

 private:
  struct TEntry {
    std::string Name;
    uint32_t Crc = 0;
    uint64_t Compressed = 0;
    uint64_t Size = 0;
    uint64_t Offset = 0;
    TZipMethod Method = TZipMethod::Stored;
    bool Streamed = false;
  };
  struct TDeflater;

  void Put(const void* AData, size_t ASize);
  void PutLocalHeader(const TEntry& AEntry, bool AZip64Extra);
  // Deflates AData (AFinish: to the end of the stream) and writes the output.
  void Deflate(const void* AData, size_t ASize, bool AFinish);
  bool Big(uint64_t AValue) const { return AValue >= FZip64From; }

  TZipSink& FSink;
  int FLevel;
  uint64_t FZip64From;
  uint64_t FPosition = 0;
  std::vector<TEntry> FEntries;
  std::unique_ptr<TDeflater> FDeflater;
  bool FOpen = false;
  bool FFinished = false;
  uint32_t FCrc = 0;
  uint64_t FIn = 0;
  uint64_t FOut = 0;
  std::vector<unsigned char> FBuffer;
};

}  // namespace kv
