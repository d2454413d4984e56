// Whether a compound document file (the container of .doc and .xls files)
// is whole: a writer that stops short, for example on a full disk, leaves a
// file whose allocation table names sectors past its end.
#pragma once

#include <string>

namespace kv {

// True when the file APath starts with a compound document header and
// every sector its allocation table uses lies within the file; otherwise
// false with the reason in AWhy ("the file is cut: ...").
bool IsWholeCompoundFile(const std::string& APath, std::string& AWhy);

}  // namespace kv
