// Private temporary folders: made for one user only (mode 0700) under an
// unguessable name, and removed with everything in them however the process
// ends short of SIGKILL.
//
// The office that writes Word documents keeps its own temporary files, its
// connection pipe and the table packages it imports in such folders, so
// that no other user can read the data or take the pipe over, and nothing
// is left behind: a folder is removed when its object is destroyed, at
// exit, and on SIGINT, SIGTERM, SIGHUP and SIGXFSZ (a termination clean-up,
// TerminationCleanup.h, that first ends the process registered as writing
// into it, so that it cannot put new files there meanwhile).  The signal's
// earlier action runs afterwards.  A folder's name holds the id of the
// process that made it: what a SIGKILL left is swept by the next process
// that makes a folder of the same kind in the same place.
#pragma once

#include <sys/types.h>

#include <string>

namespace kv {

// The folder for temporary files: $TMPDIR when set, else "/tmp".
std::string TempFolderBase();

// ABytes random bytes from the system's generator, as lowercase hex.
std::string RandomHex(size_t ABytes);

// Removes the folders AParent/ANamePrefix<pid>-<16 hex digits> whose process
// has ended, with all they hold: only folders of this user that nobody else
// can enter, never a link.  A folder whose process still runs, or whose
// process id was taken by another process, stays.  Answers how many went.
int SweepStalePrivateFolders(const std::string& AParent, const std::string& ANamePrefix);

class TPrivateFolder {
 public:
  // Makes AParent/ANamePrefix followed by this process's id, "-" and 16
  // random hex digits, mode 0700, after sweeping the stale folders of that
  // prefix there (once per process), and checks that it is a folder of this user that nobody else can
  // enter; raises EFCreateError naming the folder when it cannot be made.
  TPrivateFolder(const std::string& AParent, const std::string& ANamePrefix);
  // Removes the folder with all it holds.
  ~TPrivateFolder();
  TPrivateFolder(const TPrivateFolder&) = delete;
  TPrivateFolder& operator=(const TPrivateFolder&) = delete;

  const std::string& Path() const { return FPath; }
  // The folder's own name (without its parent).
  std::string Name() const;
  // A process that writes into the folder: on a termination signal it is
  // killed (SIGKILL) and waited for before the folder is removed.
  void SetWriter(pid_t APid);

 private:
  std::string FPath;
  int FSlot = -1;
};

}  // namespace kv
