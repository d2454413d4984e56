// Helpers of the table component tests: file bytes, little-endian reads and a check for the component's error messages.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dbf/XBase.h"
#include "platform/system/Streams.h"
#include "support/TestErrors.h"
#include "support/TestFiles.h"

namespace kv::testing {

inline std::string FileBytes(const std::string& APath) { return ReadFileBytes(APath); }

inline void WriteBytes(const std::string& APath, const std::string& ABytes) {
  std::ofstream out(APath, std::ios::binary | std::ios::trunc);
  out.write(ABytes.data(), static_cast<std::streamsize>(ABytes.size()));
}

inline uint32_t U16At(const std::string& AData, size_t AOffset) {
  return static_cast<uint8_t>(AData.at(AOffset)) | (static_cast<uint8_t>(AData.at(AOffset + 1)) << 8);
}

inline uint32_t U32At(const std::string& AData, size_t AOffset) {
  return U16At(AData, AOffset) | (U16At(AData, AOffset + 2) << 16);
}

// Checks that AAction raises EXBaseException with AMessage.
template <class F>
::testing::AssertionResult RaisesXBase(F&& AAction, const std::string& AMessage) {
  return Raises<EXBaseException>(std::forward<F>(AAction), AMessage);
}

}  // namespace kv::testing
