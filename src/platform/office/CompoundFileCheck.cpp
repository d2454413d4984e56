// The completeness check of a compound document file.
#include "platform/office/CompoundFileCheck.h"

#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/system/LittleEndian.h"

namespace kv {

namespace {

constexpr uint32_t MaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t FreeSector = 0xFFFFFFFF;
constexpr uint32_t EndOfChain = 0xFFFFFFFE;

}  // namespace

bool IsWholeCompoundFile(const std::string& APath, std::string& AWhy) {
  // Opening at the end puts the read position at the end of the file, so tellg below gives the
  // file's size in bytes.
  std::ifstream in(APath, std::ios::binary | std::ios::ate);
  if (!in) {
    AWhy = "the file cannot be read";
    return false;
  }
  const uint64_t size = static_cast<uint64_t>(in.tellg());
  // The header fills the first 512 bytes; a shorter file, a failed read or a file without the
  // 8-byte signature is rejected before any header field is read.
  std::string header(512, '\0');
  in.seekg(0);
  if (size < 512 || !in.read(header.data(), 512) ||
      header.compare(0, 8, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) != 0) {
    AWhy = "the file is cut or is no compound document (" + std::to_string(size) + " bytes)";
    return false;
  }
  const auto* h = reinterpret_cast<const uint8_t*>(header.data());
  // The field at offset 30 is the sector size as a power of two: 9 gives 512-byte sectors and 12
  // gives 4096-byte sectors.
  const unsigned shift = GetU16(h + 30);
  if (shift != 9 && shift != 12) {
    AWhy = "the file has an unknown sector size";
    return false;
  }
  const uint64_t sectorSize = uint64_t{1} << shift;
  const uint32_t fatSectors = GetU32(h + 44);
  uint32_t difat = GetU32(h + 68);
  const uint32_t difatSectors = GetU32(h + 72);
  // Sector N occupies bytes [(N+1)*sectorSize, (N+2)*sectorSize), after one sector-sized slot for
  // the header; with 512-byte sectors, sector 0 spans 512..1024, so sectorEnd(0) is 1024.
  // readSector refuses a sector that ends past the file instead of reading it short.
  auto sectorEnd = [&](uint32_t ASector) { return (uint64_t{ASector} + 2) * sectorSize; };
  auto readSector = [&](uint32_t ASector, std::string& AData) {
    if (sectorEnd(ASector) > size) return false;
    AData.assign(sectorSize, '\0');
    in.seekg(static_cast<std::streamoff>((uint64_t{ASector} + 1) * sectorSize));
    return static_cast<bool>(in.read(AData.data(), static_cast<std::streamsize>(sectorSize)));
  };
  // The sectors of the allocation table: 109 in the header, the rest in the
  // chain of extra table sectors.
  std::vector<uint32_t> fat;
  // The header's list supplies the first table sectors, up to 109 of them, and stops once
  // fatSectors entries are collected.
  for (int i = 0; i < 109 && fat.size() < fatSectors; ++i) fat.push_back(GetU32(h + 76 + 4 * i));
  std::string data;
  for (uint32_t n = 0; n < difatSectors && fat.size() < fatSectors; ++n) {
    // A chain that reaches a special value or a sector past the end before fatSectors entries are
    // collected means the file was cut.
    if (difat > MaxRegularSector || !readSector(difat, data)) {
      AWhy = "the file is cut: its table of allocation sectors ends early";
      return false;
    }
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    // Each extra table sector holds sectorSize/4 - 1 entries (127 for 512-byte sectors); its last
    // four bytes, read just below, name the next extra sector.
    for (uint64_t i = 0; i + 1 < sectorSize / 4 && fat.size() < fatSectors; ++i) fat.push_back(GetU32(d + 4 * i));
    difat = GetU32(d + sectorSize - 4);
  }
  if (fat.size() < fatSectors) {
    AWhy = "the file's allocation table is incomplete";
    return false;
  }
  // Every sector in use must lie within the file.
  uint64_t sector = 0;
  // sector counts on across all table sectors in order, so entry i of the k-th table sector
  // describes sector k*(sectorSize/4)+i.
  for (uint32_t fatSector : fat) {
    if (fatSector > MaxRegularSector || !readSector(fatSector, data)) {
      AWhy = "the file is cut: an allocation table sector lies past its end (" + std::to_string(size) + " bytes)";
      return false;
    }
    const auto* d = reinterpret_cast<const uint8_t*>(data.data());
    for (uint64_t i = 0; i < sectorSize / 4; ++i, ++sector) {
      const uint32_t next = GetU32(d + 4 * i);
      if (next == FreeSector) continue;
      // A used entry fails when its own sector ends past the file, or when it names a regular next
      // sector that does; free entries are skipped, and for special values only the sector itself
      // must fit.
      if (sectorEnd(static_cast<uint32_t>(sector)) > size ||
          (next <= MaxRegularSector && sectorEnd(next) > size && next != EndOfChain)) {
        AWhy = "the file is cut: sector " + std::to_string(sector) + " lies past its end (" + std::to_string(size) +
               " bytes)";
        return false;
      }
    }
  }
  return true;
}

}  // namespace kv
