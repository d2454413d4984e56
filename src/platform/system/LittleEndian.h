// Little-endian numbers in byte buffers: every file format this program
// reads or writes (workbook records, DBF headers, bitmaps, packed pictures,
// the style hash input) stores its numbers least significant byte first.
// These are the one place that turns numbers into such bytes and back,
// independent of the machine's own byte order.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace kv {

// Reads from AData (at least 2, 4 or 8 bytes).
inline uint16_t GetU16(const uint8_t* AData) { return static_cast<uint16_t>(AData[0] | (AData[1] << 8)); }
inline uint32_t GetU32(const uint8_t* AData) {
  return static_cast<uint32_t>(AData[0]) | (static_cast<uint32_t>(AData[1]) << 8) |
         (static_cast<uint32_t>(AData[2]) << 16) | (static_cast<uint32_t>(AData[3]) << 24);
}
inline uint32_t GetU32(const char* AData) { return GetU32(reinterpret_cast<const uint8_t*>(AData)); }

// Stores into AAt (room for 2, 4 or 8 bytes).
inline void PutU16(uint8_t* AAt, uint16_t AValue) {
  AAt[0] = static_cast<uint8_t>(AValue);
  AAt[1] = static_cast<uint8_t>(AValue >> 8);
}
inline void PutU32(uint8_t* AAt, uint32_t AValue) {
  for (int i = 0; i < 4; ++i) AAt[i] = static_cast<uint8_t>(AValue >> (8 * i));
}
// The IEEE 754 double's 8 bytes, least significant first.
inline void PutDouble(uint8_t* AAt, double AValue) {
  uint64_t bits;
  std::memcpy(&bits, &AValue, 8);
  for (int i = 0; i < 8; ++i) AAt[i] = static_cast<uint8_t>(bits >> (8 * i));
}

// Appends to a byte string.
inline void AppendU16(std::string& AOut, uint16_t AValue) {
  uint8_t b[2];
  PutU16(b, AValue);
  AOut.append(reinterpret_cast<const char*>(b), 2);
}
inline void AppendU32(std::string& AOut, uint32_t AValue) {
  uint8_t b[4];
  PutU32(b, AValue);
  AOut.append(reinterpret_cast<const char*>(b), 4);
}

}  // namespace kv
