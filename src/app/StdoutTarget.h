// `--output -`: an export to standard output is written to a file aside
// first (a private folder under $TMPDIR), then copied to standard output
// once complete, so that standard output never gets a cut file.
#pragma once

#include <string>

namespace kv::app {

class TStdoutTarget {
 public:
  // Makes the private folder (0700); AExtension names the file in it.
  explicit TStdoutTarget(const char* AExtension);
  // Removes the folder with everything in it.
  ~TStdoutTarget();
  TStdoutTarget(const TStdoutTarget&) = delete;
  TStdoutTarget& operator=(const TStdoutTarget&) = delete;

  const std::string& File() const { return FFile; }

  // Copies the file to standard output; raises when a read or write fails,
  // also when the reader closed its end (SIGPIPE is held off meanwhile, so
  // that the folder is removed all the same).
  void Copy() const;

 private:
  std::string FFolder;
  std::string FFile;
};

}  // namespace kv::app
