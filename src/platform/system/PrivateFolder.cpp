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
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <mutex>

#include "platform/system/Exceptions.h"

namespace kv {

namespace {

constexpr int kSlotCount = 16;
constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

struct TSlot {
  std::atomic<char*> Path{nullptr};
  std::atomic<pid_t> Writer{0};
};

TSlot gSlots[kSlotCount];
struct sigaction gPreviousActions[std::size(kSignals)];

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
  for (TSlot& slot : gSlots) {
    char* path = slot.Path.load();
    if (!path) continue;
    pid_t writer = slot.Writer.load();
    if (writer > 0 && ::kill(writer, SIGKILL) == 0) ::waitpid(writer, nullptr, 0);
    RemoveFolder(path);
  }
}

void OnTerminationSignal(int ASignal) {
  int saved = errno;
  RemoveAll();
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == ASignal) ::sigaction(ASignal, &gPreviousActions[i], nullptr);
  ::raise(ASignal);
  errno = saved;
}

void InstallHandlers() {
  static std::once_flag once;
  std::call_once(once, [] {
    for (size_t i = 0; i < std::size(kSignals); ++i) {
      struct sigaction current {};
      if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
      if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
      gPreviousActions[i] = current;
      struct sigaction action {};
      action.sa_handler = OnTerminationSignal;
      sigemptyset(&action.sa_mask);
      for (int other : kSignals) sigaddset(&action.sa_mask, other);
      ::sigaction(kSignals[i], &action, nullptr);
    }
    std::atexit(RemoveAll);
  });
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

TPrivateFolder::TPrivateFolder(const std::string& AParent, const std::string& ANamePrefix) {
  InstallHandlers();
  for (int attempt = 0;; ++attempt) {
    FPath = AParent + "/" + ANamePrefix + RandomHex(8);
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
    if (gSlots[i].Path.load() != nullptr) continue;
    gSlots[i].Writer.store(0);
    if (gSlots[i].Path.compare_exchange_strong(expected, copy)) {
      FSlot = i;
      return;
    }
  }
  std::free(copy);
}

TPrivateFolder::~TPrivateFolder() {
  if (FSlot >= 0) {
    gSlots[FSlot].Writer.store(0);
    std::free(gSlots[FSlot].Path.exchange(nullptr));
  }
  RemoveFolder(FPath.c_str());
}

std::string TPrivateFolder::Name() const { return FPath.substr(FPath.rfind('/') + 1); }

void TPrivateFolder::SetWriter(pid_t APid) {
  if (FSlot >= 0) gSlots[FSlot].Writer.store(APid);
}

}  // namespace kv
