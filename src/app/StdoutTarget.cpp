// Exports to standard output: written aside, then copied.
#include "app/StdoutTarget.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <vector>

#include "platform/system/Exceptions.h"

namespace kv::app {

namespace {

// Removes a folder with its files and folders (the page's pictures).
void RemoveTree(const std::string& APath) {
  // When the folder cannot be opened, only the final rmdir is tried.
  if (DIR* dir = ::opendir(APath.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name == "." || name == "..") continue;
      const std::string path = APath + "/" + name;
      struct stat st;
      // lstat does not follow links, so a link to a folder is unlinked rather than walked into.
      if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        RemoveTree(path);
      else
        ::unlink(path.c_str());
    }
    ::closedir(dir);
  }
  ::rmdir(APath.c_str());
}

}  // namespace

TStdoutTarget::TStdoutTarget(const char* AExtension) {
  const char* tmp = std::getenv("TMPDIR");
  // mkdtemp replaces the six X's in place and makes the folder with mode 0700; an empty TMPDIR
  // counts as unset.
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/kvpublic-stdout-XXXXXX";
  if (!::mkdtemp(pattern.data())) throw Exception("cannot create a temporary folder in " + pattern);
  FFolder = pattern;
  FFile = FFolder + "/stdout" + AExtension;
}

TStdoutTarget::~TStdoutTarget() { RemoveTree(FFolder); }

void TStdoutTarget::Copy() const {
  // Anything already buffered in std::cout goes first, since the copy writes to file descriptor 1
  // directly.
  std::cout.flush();
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, &previous);
  struct TRestore {
    struct sigaction& Previous;
    // The previous handler comes back on every way out of Copy, the throws included.
    ~TRestore() { ::sigaction(SIGPIPE, &Previous, nullptr); }
  } restore{previous};
  const int in = ::open(FFile.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) throw Exception("cannot read \"" + FFile + "\": " + std::strerror(errno));
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n == 0) break;
    if (n < 0) {
      // A read cut short by a signal is simply tried again.
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(in);
      throw Exception("cannot read \"" + FFile + "\": " + std::strerror(error));
    }
    // The inner loop keeps writing until the whole chunk is out, since write may take only part of
    // it.
    for (ssize_t done = 0; done < n;) {
      const ssize_t w = ::write(STDOUT_FILENO, buffer.data() + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write of zero bytes, or any error other than EINTR, stops the copy and raises.
      if (w <= 0) {
        const int error = errno;
        ::close(in);
        throw Exception(error == EPIPE ? std::string("standard output was closed before the whole export was written")
                                       : std::string("cannot write to standard output: ") + std::strerror(error));
      }
      done += w;
    }
  }
  ::close(in);
}

}  // namespace kv::app
