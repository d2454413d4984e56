// The ZIP writer: local headers, zlib's raw deflate, data descriptors, the
// central directory and the (ZIP64) end records.
#include "platform/system/ZipWriter.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace kv {

namespace {

// Signature values that open each local header, central directory record, data descriptor, end
// record, ZIP64 end record and ZIP64 locator as they are written below.
constexpr uint32_t LocalSignature = 0x04034B50;
constexpr uint32_t CentralSignature = 0x02014B50;
constexpr uint32_t DescriptorSignature = 0x08074B50;
constexpr uint32_t EndSignature = 0x06054B50;
constexpr uint32_t End64Signature = 0x06064B50;
constexpr uint32_t Locator64Signature = 0x07064B50;
constexpr uint16_t FlagDescriptor = 1 << 3;
constexpr uint16_t FlagUtf8 = 1 << 11;
constexpr uint16_t DosDate1980 = 0x21;  // 1980-01-01
// Size of the streaming deflate output buffer, and the size at which the central directory being
// built is handed to the sink, so memory use stays bounded by it.
constexpr size_t OutputChunk = 256 * 1024;

// Little-endian writers: each appends the low 2, 4 or 8 bytes of AValue, lowest byte first; U16 of
// 0x1234 appends 0x34 then 0x12.
void U16(std::string& AOut, uint64_t AValue) {
  AOut.push_back(static_cast<char>(AValue & 0xFF));
  AOut.push_back(static_cast<char>((AValue >> 8) & 0xFF));
}
void U32(std::string& AOut, uint64_t AValue) {
  U16(AOut, AValue & 0xFFFF);
  U16(AOut, (AValue >> 16) & 0xFFFF);
}
void U64(std::string& AOut, uint64_t AValue) {
  U32(AOut, AValue & 0xFFFFFFFFu);
  U32(AOut, AValue >> 32);
}

// Decides the UTF-8 flag: a name with any byte of 0x80 or above gets it.
bool IsAscii(std::string_view AText) {
  for (char c : AText)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

// crc32 takes a uInt length, so a large buffer is fed in slices of at most 2^30 bytes, each
// continuing from ACrc; a 3 GiB buffer takes three calls.
uint32_t Crc(uint32_t ACrc, const void* AData, size_t ASize) {
  const Bytef* p = static_cast<const Bytef*>(AData);
  while (ASize > 0) {
    const uInt n = static_cast<uInt>(std::min<size_t>(ASize, 1u << 30));
    ACrc = static_cast<uint32_t>(crc32(ACrc, p, n));
    p += n;
    ASize -= n;
  }
  return ACrc;
}

}  // namespace

struct TZipWriter::TDeflater {
  z_stream Stream{};
  explicit TDeflater(int ALevel) {
    // Window bits of -15 select raw deflate, with no zlib header or trailer around the data.
    if (deflateInit2(&Stream, ALevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
  }
  ~TDeflater() { deflateEnd(&Stream); }
};

TZipWriter::TZipWriter(TZipSink& ASink, int ALevel, uint64_t AZip64From)
    : FSink(ASink), FLevel(ALevel), FZip64From(AZip64From) {}

TZipWriter::~TZipWriter() = default;

// Every archive byte passes through here, so FPosition is always the offset the next byte lands
// at, which entry offsets and the directory offset rely on.
void TZipWriter::Put(const void* AData, size_t ASize) {
  if (ASize == 0) return;
  FSink.Write(AData, ASize);
  FPosition += ASize;
}

void TZipWriter::PutLocalHeader(const TEntry& AEntry, bool AZip64Extra) {
  std::string h;
  // With the descriptor flag, the CRC and sizes written here for a streamed entry are still 0; the
  // real ones follow its data.
  const uint16_t flags = (AEntry.Streamed ? FlagDescriptor : 0) | (IsAscii(AEntry.Name) ? 0 : FlagUtf8);
  U32(h, LocalSignature);
  // Version needed to extract: 45 with the ZIP64 extra, 20 for deflated, 10 for stored.
  U16(h, AZip64Extra ? 45 : AEntry.Method == TZipMethod::Deflated ? 20 : 10);
  U16(h, flags);
  U16(h, static_cast<uint16_t>(AEntry.Method));
  U16(h, 0);  // time
  U16(h, DosDate1980);
  U32(h, AEntry.Crc);
  // With the ZIP64 extra, both 32-bit size fields hold 0xFFFFFFFF and the real values follow in
  // the extra field, uncompressed size first.
  U32(h, AZip64Extra ? 0xFFFFFFFFu : AEntry.Compressed);
  U32(h, AZip64Extra ? 0xFFFFFFFFu : AEntry.Size);
  U16(h, AEntry.Name.size());
  // 20 bytes: the extra's 2-byte tag and 2-byte length, then the two 8-byte sizes.
  U16(h, AZip64Extra ? 20 : 0);
  h += AEntry.Name;
  if (AZip64Extra) {
    U16(h, 0x0001);
    U16(h, 16);
    U64(h, AEntry.Size);
    U64(h, AEntry.Compressed);
  }
  Put(h.data(), h.size());
}

void TZipWriter::AddEntry(std::string_view AName, std::string_view AData, TZipMethod AMethod) {
  // An open streamed entry is ended first so its descriptor lands before the new local header.
  if (FOpen) EndEntry();
  if (FFinished) throw std::logic_error("ZIP entry added after the archive was finished");
  TEntry entry;
  entry.Name = std::string(AName);
  entry.Method = AMethod;
  entry.Offset = FPosition;
  entry.Crc = Crc(0, AData.data(), AData.size());
  entry.Size = AData.size();
  std::string packed;
  std::string_view data = AData;
  if (AMethod == TZipMethod::Deflated) {
    TDeflater deflater(FLevel);
    z_stream& z = deflater.Stream;
    // The buffer is sized to deflate's worst case plus slack so one Z_FINISH call yields the whole
    // stream; any result other than Z_STREAM_END raises.
    packed.resize(deflateBound(&z, static_cast<uLong>(AData.size())) + 64);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(AData.data()));
    z.avail_in = static_cast<uInt>(AData.size());
    z.next_out = reinterpret_cast<Bytef*>(packed.data());
    z.avail_out = static_cast<uInt>(packed.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::bad_alloc();
    packed.resize(z.total_out);
    data = packed;
  }
  entry.Compressed = data.size();
  // Both sizes are known here, so they go into the local header, in ZIP64 form when either reaches
  // FZip64From.
  PutLocalHeader(entry, Big(entry.Size) || Big(entry.Compressed));
  Put(data.data(), data.size());
  FEntries.push_back(std::move(entry));
}

void TZipWriter::BeginEntry(std::string_view AName) {
  if (FOpen) EndEntry();
  if (FFinished) throw std::logic_error("ZIP entry added after the archive was finished");
  TEntry entry;
  entry.Name = std::string(AName);
  entry.Method = TZipMethod::Deflated;
  entry.Streamed = true;
  entry.Offset = FPosition;
  // Sizes are unknown yet, so no ZIP64 extra here; large sizes show up in the descriptor and the
  // central directory instead.
  PutLocalHeader(entry, false);
  FEntries.push_back(std::move(entry));
  // One deflater serves every streamed entry; deflateReset starts a new stream on it.
  if (!FDeflater)
    FDeflater = std::make_unique<TDeflater>(FLevel);
  else
    deflateReset(&FDeflater->Stream);
  FBuffer.resize(OutputChunk);
  FOpen = true;
  FCrc = 0;
  FIn = 0;
  FOut = 0;
}

void TZipWriter::Deflate(const void* AData, size_t ASize, bool AFinish) {
  z_stream& z = FDeflater->Stream;
  const Bytef* p = static_cast<const Bytef*>(AData);
  do {
    // Slices of at most 2^30 bytes because avail_in is a uInt; Z_FINISH is asked for only with the
    // last slice.
    const uInt n = static_cast<uInt>(std::min<size_t>(ASize, 1u << 30));
    z.next_in = const_cast<Bytef*>(p);
    z.avail_in = n;
    p += n;
    ASize -= n;
    const int flush = AFinish && ASize == 0 ? Z_FINISH : Z_NO_FLUSH;
    int result;
    // Drains output while the buffer comes back full, since more may be pending, and when
    // finishing until deflate reports the stream's end.
    do {
      z.next_out = FBuffer.data();
      z.avail_out = static_cast<uInt>(FBuffer.size());
      result = deflate(&z, flush);
      const size_t produced = FBuffer.size() - z.avail_out;
      Put(FBuffer.data(), produced);
      FOut += produced;
    } while (z.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
  } while (ASize > 0);
}

void TZipWriter::Write(const void* AData, size_t ASize) {
  if (!FOpen) throw std::logic_error("ZIP data written without an open entry");
  if (ASize == 0) return;
  // CRC and FIn cover the bytes before compression; FOut counts what Deflate writes.
  FCrc = Crc(FCrc, AData, ASize);
  FIn += ASize;
  Deflate(AData, ASize, false);
}

void TZipWriter::EndEntry() {
  if (!FOpen) return;
  // An empty finishing call flushes what deflate still holds and closes the stream.
  Deflate(nullptr, 0, true);
  FOpen = false;
  TEntry& entry = FEntries.back();
  entry.Crc = FCrc;
  entry.Size = FIn;
  entry.Compressed = FOut;
  std::string d;
  U32(d, DescriptorSignature);
  U32(d, entry.Crc);
  // Compressed size comes before the uncompressed size in the descriptor, the opposite of the
  // ZIP64 extra field's order.
  if (Big(entry.Size) || Big(entry.Compressed)) {
    U64(d, entry.Compressed);
    U64(d, entry.Size);
  } else {
    U32(d, entry.Compressed);
    U32(d, entry.Size);
  }
  Put(d.data(), d.size());
}

void TZipWriter::Finish() {
  if (FOpen) EndEntry();
  if (FFinished) return;
  FFinished = true;
  const uint64_t directoryOffset = FPosition;
  std::string d;
  for (const TEntry& e : FEntries) {
    std::string extra;
    // The extra lists only what does not fit: both sizes together when either is big, then the
    // offset when it is big; a small entry at a big offset gets an 8-byte extra holding just the
    // offset.
    const bool bigSize = Big(e.Size) || Big(e.Compressed);
    if (bigSize) {
      U64(extra, e.Size);
      U64(extra, e.Compressed);
    }
    if (Big(e.Offset)) U64(extra, e.Offset);
    const bool zip64 = !extra.empty();
    U32(d, CentralSignature);
    U16(d, 45);  // made by: ZIP 4.5, MS-DOS attributes
    U16(d, zip64 ? 45 : e.Method == TZipMethod::Deflated ? 20 : 10);
    U16(d, (e.Streamed ? FlagDescriptor : 0) | (IsAscii(e.Name) ? 0 : FlagUtf8));
    U16(d, static_cast<uint16_t>(e.Method));
    U16(d, 0);
    U16(d, DosDate1980);
    U32(d, e.Crc);
    U32(d, bigSize ? 0xFFFFFFFFu : e.Compressed);
    U32(d, bigSize ? 0xFFFFFFFFu : e.Size);
    U16(d, e.Name.size());
    // The extra field's length here counts its own 4-byte tag and length as well.
    U16(d, zip64 ? extra.size() + 4 : 0);
    U16(d, 0);  // comment
    U16(d, 0);  // disk
    U16(d, 0);  // internal attributes
    U32(d, 0);  // external attributes
    U32(d, Big(e.Offset) ? 0xFFFFFFFFu : e.Offset);
    d += e.Name;
    if (zip64) {
      U16(d, 0x0001);
      U16(d, extra.size());
      d += extra;
    }
    if (d.size() >= OutputChunk) {
      Put(d.data(), d.size());
      d.clear();
    }
  }
  Put(d.data(), d.size());
  const uint64_t directorySize = FPosition - directoryOffset;
  const uint64_t count = FEntries.size();
  // An entry count of 0xFFFF or more also needs the ZIP64 records, because 0xFFFF in the classic
  // record marks the count as stored there.
  const bool zip64End = Big(directoryOffset) || Big(directorySize) || count >= 0xFFFF;
  std::string end;
  if (zip64End) {
    const uint64_t end64Offset = FPosition;
    U32(end, End64Signature);
    // Size of the ZIP64 end record counted after this field: 44 bytes with no extensible data.
    U64(end, 44);
    U16(end, 45);
    U16(end, 45);
    U32(end, 0);
    U32(end, 0);
    U64(end, count);
    U64(end, count);
    U64(end, directorySize);
    U64(end, directoryOffset);
    // The locator points back at the ZIP64 end record's offset; its last field, 1, is the total
    // number of disks.
    U32(end, Locator64Signature);
    U32(end, 0);
    U64(end, end64Offset);
    U32(end, 1);
  }
  U32(end, EndSignature);
  U16(end, 0);
  U16(end, 0);
  // Fields of 0xFFFF or 0xFFFFFFFF here send readers to the ZIP64 record.
  U16(end, zip64End ? 0xFFFF : count);
  U16(end, zip64End ? 0xFFFF : count);
  U32(end, zip64End ? 0xFFFFFFFFu : directorySize);
  U32(end, zip64End ? 0xFFFFFFFFu : directoryOffset);
  U16(end, 0);
  Put(end.data(), end.size());
}

}  // namespace kv
