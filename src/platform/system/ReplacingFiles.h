// Output files that replace their targets only once they are complete.
//
// An export writes its main file and its companions (a memo file, a
// stylesheet, a folder of pictures) under temporary names in each target's
// own folder; `Commit` then moves them over the targets.  Until then the old
// files stay as they were: an error, a full disk, Ctrl-C or a kill in the
// middle of an export never leaves a cut file in place of a good one.
//
// While the set is alive every existing target file is held open with an
// exclusive lock (the lock `TFileStream` takes for files opened without
// sharing), so that two exports never replace the same file at once, and a
// target that cannot be opened for writing (read-only, held by another
// process, not a regular file) is refused before anything is written.  A
// target that did not exist is created by `Commit` only if no other process
// created it in the meantime.
//
// Temporary names are registered process-wide: `ReplacementPath` tells a
// writer where a target is being written (pictures of nested tables find
// their folder that way), messages name the target instead of the temporary
// file, and SIGINT, SIGTERM, SIGHUP and SIGXFSZ remove every temporary file
// before the signal's earlier action runs (a termination clean-up,
// TerminationCleanup.h, registered with the first set).  A SIGXFSZ that the
// kernel sends because a write of the process went past the file size limit
// (ulimit -f) is not fatal: the write fails ("File too large") and the export
// fails as on a full disk, old files kept and temporaries removed.  A SIGKILL
// leaves the temporary files (hidden names starting with "."), never a cut
// target.
#pragma once

#include <string>
#include <vector>

namespace kv {

class TReplacingFiles {
 public:
  TReplacingFiles();
  // Removes the temporary files unless they were committed, and unlocks.
  ~TReplacingFiles();
  TReplacingFiles(const TReplacingFiles&) = delete;
  TReplacingFiles& operator=(const TReplacingFiles&) = delete;

  // Adds the target file AFileName and answers the temporary name to write
  // it under (in the same folder; not created here).  An existing target is
  // locked for the life of the set.  Raises EFCreateError naming AFileName
  // when it is a folder or not a regular file, is read-only ("Permission
  // denied"), cannot be opened for writing, or is held by another process.
  // Targets added together share one temporary stem, so companions keep
  // their pairing ("x.dbf" and "x.dbt" are written as ".x.~kv….dbf" and
  // ".x.~kv….dbt").
  std::string AddFile(const std::string& AFileName);
  // Adds a folder of files (the pictures of a page): its files are written
  // into a temporary folder (created by the writer when it writes the first
  // one; see ReplacementPath) and moved into AFolder by Commit, which
  // creates AFolder when missing.  Other files of AFolder are left alone.
  std::string AddFolder(const std::string& AFolder);

  // Moves every temporary file over its target (the main target first) and
  // gives each replaced file the permissions of the file it replaces.
  // Raises EFCreateError naming the target when a move fails or when a
  // target that did not exist was created by another process meanwhile;
  // what was not moved is removed.
  void Commit();
  // Removes the temporary files and folders and unlocks the targets.
  void Discard() noexcept;

 private:
  struct TEntry;
  // Names the entry's temporary beside its target, registers it for clean-up
  // and keeps the entry; the temporary's name.
  std::string Enlist(TEntry AEntry);
  // Takes the set's names out of the process-wide look-ups.
  void ForgetNames() noexcept;
  std::vector<TEntry> FEntries;
  std::string FToken;  // the shared part of the temporary names
  bool FDone = false;
};

// The name under which a live TReplacingFiles writes AFileName: the
// temporary name of an added file, or the file's name inside the temporary
// folder of an added folder.  AFileName itself when no set holds it.
std::string ReplacementPath(const std::string& AFileName);

// The target a temporary name stands for (for messages); APath itself when
// it is not a temporary name of a live set.
std::string ReplacedFileName(const std::string& APath);

}  // namespace kv
