// Private temporary folders and their removal on every way out.
#include "platform/system/PrivateFolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/system/Exceptions.h"
#include "platform/system/TerminationCleanup.h"

namespace kv {

namespace {

constexpr int kSlotCount = 16;

struct TSlot {
  std::atomic<char*> Path{nullptr};
  std::atomic<pid_t> Writer{0};
};

TSlot GSlots[kSlotCount];

// Removes what the folder AFd holds, subfolders included (AFd is closed),
// with calls that are safe in a signal handler (no allocation, no stdio).
void RemoveContents(int AFd, int ADepth) {
  alignas(8) char buffer[4096];
  for (int pass = 0; pass < 64; ++pass) {
    ::lseek(AFd, 0, SEEK_SET);
    bool removed = false;
    long n;
    while ((n = ::syscall(SYS_getdents64, AFd, buffer, sizeof buffer)) > 0) {
      for (long at = 0; at < n;) {
        // struct linux_dirent64: inode (8), offset (8), record length (2), type (1), name.
        unsigned short length;
        std::memcpy(&length, buffer + at + 16, sizeof length);
        const unsigned char type = static_cast<unsigned char>(buffer[at + 18]);
        const char* name = buffer + at + 19;
        at += length;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
        if (type == DT_DIR && ADepth < 16) {
          int sub = ::openat(AFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
          if (sub >= 0) RemoveContents(sub, ADepth + 1);
          if (::unlinkat(AFd, name, AT_REMOVEDIR) == 0) removed = true;
        } else if (::unlinkat(AFd, name, 0) == 0) {
          removed = true;
        }
      }
    }
    if (!removed) break;
  }
  ::close(AFd);
}

void RemoveFolder(const char* APath) {
  int fd = ::open(APath, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd >= 0) RemoveContents(fd, 0);
  ::rmdir(APath);
}

void RemoveAll() {
  for (TSlot& slot : GSlots) {
    char* path = slot.Path.load();
    if (!path) continue;
    pid_t writer = slot.Writer.load();
    if (writer > 0 && ::kill(writer, SIGKILL) == 0) ::waitpid(writer, nullptr, 0);
    RemoveFolder(path);
  }
}

}  // namespace

std::string TempFolderBase() {
  const char* dir = std::getenv("TMPDIR");
  std::string base = dir && *dir ? dir : "/tmp";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base;
}

std::string RandomHex(size_t ABytes) {
  std::string bytes(ABytes, '\0');
  size_t got = 0;
  while (got < ABytes) {
    ssize_t n = ::getrandom(bytes.data() + got, ABytes - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw Exception(std::string("no random bytes: ") + std::strerror(errno));
    }
    got += static_cast<size_t>(n);
  }
  static const char digits[] = "0123456789abcdef";
  std::string hex;
  for (unsigned char b : bytes) {
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

namespace {

// ADigits as a process id; 0 when it is not one.
pid_t ProcessIdOf(std::string_view ADigits) {
  if (ADigits.empty() || ADigits.size() > 9 || ADigits[0] == '0') return 0;
  pid_t pid = 0;
  for (char c : ADigits) {
    if (c < '0' || c > '9') return 0;
    pid = pid * 10 + (c - '0');
  }
  return pid;
}

bool IsHexName(std::string_view AText) {
  for (char c : AText)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  return true;
}

}  // namespace

int SweepStalePrivateFolders(const std::string& AParent, const std::string& ANamePrefix) {
  DIR* dir = ::opendir(AParent.c_str());
  if (!dir) return 0;
  std::vector<std::string> stale;
  while (dirent* item = ::readdir(dir)) {
    std::string_view name = item->d_name;
    // ANamePrefix, the owner's process id, "-", 16 hex digits.
    if (name.size() <= ANamePrefix.size() + 17 || name.compare(0, ANamePrefix.size(), ANamePrefix) != 0) continue;
    std::string_view rest = name.substr(ANamePrefix.size());
    const size_t dash = rest.size() - 17;
    if (rest[dash] != '-' || !IsHexName(rest.substr(dash + 1))) continue;
    const pid_t owner = ProcessIdOf(rest.substr(0, dash));
    if (owner <= 0 || owner == ::getpid()) continue;
    // A process that still runs (or that we may not signal) keeps its folder.
    if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
    stale.emplace_back(name);
  }
  ::closedir(dir);
  int removed = 0;
  for (const std::string& name : stale) {
    const std::string path = AParent + "/" + name;
    // Only a folder of this user that nobody else can enter, as made here;
    // never a link.
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 0077) != 0)
      continue;
    RemoveFolder(path.c_str());
    if (::lstat(path.c_str(), &st) != 0) ++removed;
  }
  return removed;
}

TPrivateFolder::TPrivateFolder(const std::string& AParent, const std::string& ANamePrefix) {
  AddTerminationCleanup(RemoveAll, true);
  {
    // Once per folder and prefix: the folders of runs that were killed.
    static std::mutex sweptMutex;
    static std::set<std::string> swept;
    std::lock_guard<std::mutex> lock(sweptMutex);
    if (swept.insert(AParent + "/" + ANamePrefix).second) SweepStalePrivateFolders(AParent, ANamePrefix);
  }
  const std::string stem = AParent + "/" + ANamePrefix + std::to_string(::getpid()) + "-";
  for (int attempt = 0;; ++attempt) {
    FPath = stem + RandomHex(8);
    if (::mkdir(FPath.c_str(), 0700) == 0) break;
    if (errno != EEXIST || attempt >= 8)
      throw EFCreateError("cannot create the private folder \"" + FPath + "\": " + std::strerror(errno));
  }
  // mkdir does not follow a name made meanwhile into a link: what is there
  // must be our own folder that nobody else can enter.
  struct stat st;
  if (::lstat(FPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
      (st.st_mode & 0077) != 0) {
    if (::chmod(FPath.c_str(), 0700) != 0 || ::lstat(FPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != ::getuid() || (st.st_mode & 0077) != 0)
      throw EFCreateError("the private folder \"" + FPath + "\" is not this user's alone");
  }
  char* copy = ::strdup(FPath.c_str());
  if (!copy) return;
  for (int i = 0; i < kSlotCount; ++i) {
    char* expected = nullptr;
    if (GSlots[i].Path.load() != nullptr) continue;
    GSlots[i].Writer.store(0);
    if (GSlots[i].Path.compare_exchange_strong(expected, copy)) {
      FSlot = i;
      return;
    }
  }
  std::free(copy);
}

TPrivateFolder::~TPrivateFolder() {
  if (FSlot >= 0) {
    GSlots[FSlot].Writer.store(0);
    std::free(GSlots[FSlot].Path.exchange(nullptr));
  }
  RemoveFolder(FPath.c_str());
}

std::string TPrivateFolder::Name() const { return FPath.substr(FPath.rfind('/') + 1); }

void TPrivateFolder::SetWriter(pid_t APid) {
  if (FSlot >= 0) GSlots[FSlot].Writer.store(APid);
}

}  // namespace kv
