// Output files that replace their targets once complete: temporary names,
// target locks, the move at commit, and the removal of temporary files on
// errors and on termination signals.
#include "platform/system/ReplacingFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/system/Streams.h"
#include "platform/system/TerminationCleanup.h"

namespace kv {

// --- the process-wide registry of temporary names ---------------------------
//
// The termination clean-up (TerminationCleanup.h) reads fixed slots holding
// plain C strings; the writers' look-ups go through the list of live sets
// under a mutex.

namespace {

constexpr int kSlotCount = 128;

struct TSlot {
  std::atomic<char*> Path{nullptr};
  std::atomic<bool> Folder{false};
};

TSlot GSlots[kSlotCount];

// Removes the files of a folder and the folder, with calls that are safe in
// a signal handler (no allocation, no stdio).
void RemoveFolderInHandler(const char* APath) {
  int fd = ::open(APath, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    alignas(8) char buffer[4096];
    for (int pass = 0; pass < 64; ++pass) {
      ::lseek(fd, 0, SEEK_SET);
      bool removed = false;
      long n;
      while ((n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer)) > 0) {
        for (long at = 0; at < n;) {
          // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
          unsigned short length;
          std::memcpy(&length, buffer + at + 16, sizeof length);
          const char* name = buffer + at + 19;
          if (std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0 && ::unlinkat(fd, name, 0) == 0)
            removed = true;
          at += length;
        }
      }
      if (!removed) break;
    }
    ::close(fd);
  }
  ::rmdir(APath);
}

void RemoveRegisteredTemporaries() {
  for (TSlot& slot : GSlots) {
    char* path = slot.Path.load();
    if (!path) continue;
    if (slot.Folder.load())
      RemoveFolderInHandler(path);
    else
      ::unlink(path);
  }
}

// Registers a temporary name for the signal handler; the slot index, or -1
// when every slot is taken (the name is then removed on the normal paths
// only).
int RegisterTemporary(const std::string& APath, bool AFolder) {
  AddTerminationCleanup(RemoveRegisteredTemporaries, false);
  char* copy = ::strdup(APath.c_str());
  if (!copy) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    char* expected = nullptr;
    if (GSlots[i].Path.load() != nullptr) continue;
    GSlots[i].Folder.store(AFolder);
    if (GSlots[i].Path.compare_exchange_strong(expected, copy)) return i;
  }
  std::free(copy);
  return -1;
}

void UnregisterTemporary(int ASlot) {
  if (ASlot < 0) return;
  std::free(GSlots[ASlot].Path.exchange(nullptr));
}

std::atomic<unsigned> GSetCounter{0};

// Splits "dir/name.ext" into "dir/", "name" and ".ext" (the last "." of the
// last component; none for names starting with their only dot).
void SplitName(const std::string& AFileName, std::string& ADir, std::string& AName, std::string& AExt) {
  ADir = ExtractFilePath(AFileName);
  std::string last = AFileName.substr(ADir.size());
  size_t dot = last.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = last.size();
  AName = last.substr(0, dot);
  AExt = last.substr(dot);
  // Keep the temporary name within the usual 255-byte limit.
  if (AName.size() > 180) AName.resize(180);
}

[[noreturn]] void RaiseCreateError(const std::string& AFileName, const std::string& AReason) {
  throw EFCreateError("Cannot create file \"" + AFileName + "\". " + AReason);
}

// A symbolic link is followed, so that the file it names is replaced and
// the link stays.
std::string ResolvedTarget(const std::string& AFileName) {
  struct stat st;
  if (::lstat(AFileName.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(AFileName.c_str(), nullptr)) {
      std::string resolved = real;
      std::free(real);
      return resolved;
    }
  }
  return AFileName;
}

// Moves ATemp to ATarget unless ATarget exists; false with errno EEXIST
// when it does.
bool RenameNoReplace(const std::string& ATemp, const std::string& ATarget) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, ATemp.c_str(), AT_FDCWD, ATarget.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // File systems without the flag: a hard link fails on an existing name.
  if (::link(ATemp.c_str(), ATarget.c_str()) != 0) return false;
  ::unlink(ATemp.c_str());
  return true;
}

}  // namespace

// --- the sets ---------------------------------------------------------------

struct TReplacingFiles::TEntry {
  std::string Name;    // as given (looked up by writers, shown in messages)
  std::string Target;  // the file or folder replaced (a link followed)
  std::string Temp;
  bool Folder = false;
  bool Existed = false;
  mode_t Mode = 0;
  bool Committed = false;
  int LockHandle = -1;
  int Slot = -1;
};

namespace {

// The names of every live set, for the look-ups of writers and messages.
struct TNameMap {
  const void* Set;
  std::string Name, Temp;
  bool Folder;
};
std::mutex GNamesMutex;
std::vector<TNameMap> GNames;

}  // namespace

TReplacingFiles::TReplacingFiles() {
  FToken = "~kv" + std::to_string(::getpid()) + "-" + std::to_string(++GSetCounter);
}

TReplacingFiles::~TReplacingFiles() {
  if (!FDone) Discard();
}

std::string TReplacingFiles::AddFile(const std::string& AFileName) {
  TEntry entry;
  entry.Name = AFileName;
  entry.Target = ResolvedTarget(AFileName);
  for (int attempt = 0;; ++attempt) {
    struct stat st;
    if (::stat(entry.Target.c_str(), &st) != 0) {
      if (errno != ENOENT) RaiseCreateError(AFileName, std::strerror(errno));
      break;  // a new file
    }
    if (S_ISDIR(st.st_mode)) RaiseCreateError(AFileName, std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) RaiseCreateError(AFileName, "It is not a regular file");
    // A file without any write permission is read-only, also for a user
    // whom the system would let write it.
    if ((st.st_mode & 0222) == 0) RaiseCreateError(AFileName, std::strerror(EACCES));
    int fd = ::open(entry.Target.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      if (errno == ENOENT && attempt < 8) continue;  // removed meanwhile
      RaiseCreateError(AFileName, std::strerror(errno));
    }
    if (!LockFileExclusive(fd)) {
      ::close(fd);
      RaiseCreateError(AFileName, FileInUseReason);
    }
    // The name may have been given to another file between stat and lock
    // (another export committed): lock the file the name has now.
    struct stat locked, now;
    if (::fstat(fd, &locked) == 0 && ::stat(entry.Target.c_str(), &now) == 0 && locked.st_ino == now.st_ino &&
        locked.st_dev == now.st_dev) {
      entry.Existed = true;
      entry.Mode = locked.st_mode & 07777;
      entry.LockHandle = fd;
      break;
    }
    ::close(fd);
    if (attempt >= 8) RaiseCreateError(AFileName, FileInUseReason);
  }
  return Enlist(std::move(entry));
}

std::string TReplacingFiles::AddFolder(const std::string& AFolder) {
  TEntry entry;
  entry.Name = AFolder;
  while (entry.Name.size() > 1 && entry.Name.back() == PathDelim) entry.Name.pop_back();
  entry.Target = ResolvedTarget(entry.Name);
  entry.Folder = true;
  return Enlist(std::move(entry));
}

std::string TReplacingFiles::Enlist(TEntry AEntry) {
  std::string dir, name, ext;
  SplitName(AEntry.Target, dir, name, ext);
  AEntry.Temp = dir + "." + name + "." + FToken + ext;
  AEntry.Slot = RegisterTemporary(AEntry.Temp, AEntry.Folder);
  std::string temp = AEntry.Temp;
  {
    std::lock_guard<std::mutex> lock(GNamesMutex);
    GNames.push_back(TNameMap{this, AEntry.Name, AEntry.Temp, AEntry.Folder});
  }
  FEntries.push_back(std::move(AEntry));
  return temp;
}

namespace {

// Moves the files of the temporary folder ATemp into ATarget (created when
// missing), then removes ATemp.
void CommitFolder(const std::string& ATemp, const std::string& ATarget, const std::string& AName) {
  struct stat st;
  if (::stat(ATemp.c_str(), &st) != 0) return;  // nothing was written into it
  if (::stat(ATarget.c_str(), &st) != 0 && errno == ENOENT && ::rename(ATemp.c_str(), ATarget.c_str()) == 0) return;
  if (::stat(ATarget.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    throw EFCreateError("Cannot create folder \"" + AName + "\". " +
                        std::strerror(::stat(ATarget.c_str(), &st) != 0 ? errno : ENOTDIR));
  DIR* dir = ::opendir(ATemp.c_str());
  if (!dir) throw EFCreateError("Cannot create folder \"" + AName + "\". " + std::strerror(errno));
  std::vector<std::string> names;
  while (dirent* item = ::readdir(dir)) {
    std::string name = item->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  for (const std::string& name : names) {
    std::string from = ATemp + "/" + name, to = ATarget + "/" + name;
    if (::rename(from.c_str(), to.c_str()) != 0)
      throw EFCreateError("Cannot create file \"" + AName + "/" + name + "\". " + std::strerror(errno));
  }
  ::rmdir(ATemp.c_str());
}

void RemoveFolder(const std::string& APath) {
  if (DIR* dir = ::opendir(APath.c_str())) {
    std::vector<std::string> names;
    while (dirent* item = ::readdir(dir)) {
      std::string name = item->d_name;
      if (name != "." && name != "..") names.push_back(APath + "/" + name);
    }
    ::closedir(dir);
    for (const std::string& name : names) ::unlink(name.c_str());
  }
  ::rmdir(APath.c_str());
}

}  // namespace

void TReplacingFiles::Commit() {
  if (FDone) return;
  try {
    for (TEntry& entry : FEntries) {
      if (entry.Folder) {
        CommitFolder(entry.Temp, entry.Target, entry.Name);
      } else {
        struct stat st;
        if (::lstat(entry.Temp.c_str(), &st) != 0) continue;  // not written: the target stays
        if (entry.Existed) {
          ::chmod(entry.Temp.c_str(), entry.Mode);
          if (::rename(entry.Temp.c_str(), entry.Target.c_str()) != 0)
            RaiseCreateError(entry.Name, std::strerror(errno));
        } else if (!RenameNoReplace(entry.Temp, entry.Target)) {
          if (errno == EEXIST) RaiseCreateError(entry.Name, "Another process created the file while it was written");
          RaiseCreateError(entry.Name, std::strerror(errno));
        }
      }
      entry.Committed = true;
      UnregisterTemporary(entry.Slot);
      entry.Slot = -1;
    }
  } catch (...) {
    Discard();
    throw;
  }
  FDone = true;
  ForgetNames();
  for (TEntry& entry : FEntries)
    if (entry.LockHandle >= 0) {
      ::close(entry.LockHandle);
      entry.LockHandle = -1;
    }
}

void TReplacingFiles::ForgetNames() noexcept {
  std::lock_guard<std::mutex> lock(GNamesMutex);
  std::erase_if(GNames, [this](const TNameMap& AName) { return AName.Set == this; });
}

void TReplacingFiles::Discard() noexcept {
  for (TEntry& entry : FEntries) {
    if (!entry.Committed) {
      if (entry.Folder)
        RemoveFolder(entry.Temp);
      else
        ::unlink(entry.Temp.c_str());
    }
    UnregisterTemporary(entry.Slot);
    entry.Slot = -1;
    if (entry.LockHandle >= 0) {
      ::close(entry.LockHandle);
      entry.LockHandle = -1;
    }
  }
  FDone = true;
  ForgetNames();
}

std::string ReplacementPath(const std::string& AFileName) {
  std::lock_guard<std::mutex> lock(GNamesMutex);
  for (auto it = GNames.rbegin(); it != GNames.rend(); ++it) {
    if (!it->Folder) {
      if (it->Name == AFileName) return it->Temp;
    } else if (AFileName.size() > it->Name.size() + 1 && AFileName.compare(0, it->Name.size(), it->Name) == 0 &&
               AFileName[it->Name.size()] == PathDelim) {
      return it->Temp + AFileName.substr(it->Name.size());
    }
  }
  return AFileName;
}

std::string ReplacedFileName(const std::string& APath) {
  std::lock_guard<std::mutex> lock(GNamesMutex);
  for (const TNameMap& name : GNames) {
    if (name.Temp == APath) return name.Name;
    if (name.Folder && APath.size() > name.Temp.size() + 1 && APath.compare(0, name.Temp.size(), name.Temp) == 0 &&
        APath[name.Temp.size()] == PathDelim)
      return name.Name + APath.substr(name.Temp.size());
  }
  return APath;
}

}  // namespace kv
