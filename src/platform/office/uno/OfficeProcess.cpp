// The office process behind the word processor service.
#include "platform/office/uno/OfficeProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <osl/file.hxx>
#include <rtl/bootstrap.hxx>

#include "platform/office/WordProcessor.h"

namespace kv::office {

using namespace com::sun::star;

namespace {

// The total time Start waits for the office's pipe to accept a connection, counting any restarts.
constexpr auto StartTimeout = std::chrono::seconds(120);
// soffice.bin asks to be started again after it made a new profile.
constexpr int RestartRequested = 81;

bool IsExecutable(const std::string& APath) { return ::access(APath.c_str(), X_OK) == 0; }

rtl::OUString ToOUString(const std::string& AText) {
  return rtl::OUString(AText.data(), static_cast<sal_Int32>(AText.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const rtl::OUString& AText) { return rtl::OUStringToOString(AText, RTL_TEXTENCODING_UTF8).getStr(); }

// The -env:UserInstallation argument takes a file URL; a failed conversion leaves the URL empty.
std::string FileUrl(const std::string& APath) {
  rtl::OUString url;
  osl::FileBase::getFileURLFromSystemPath(ToOUString(APath), url);
  return ToUtf8(url);
}

// The folder for this user's office profiles.
std::string ProfileBaseDir() {
  // Profiles go under XDG_CACHE_HOME, else HOME/.cache, else a /tmp folder named by the user id,
  // so each user has separate ones.
  if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache) return std::string(cache) + "/kvpublic";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.cache/kvpublic";
  return "/tmp/kvpublic-" + std::to_string(::getuid());
}

// Registered once with atexit by Start; no exception may leave an exit handler, so all are
// swallowed.
void ExitHandler() {
  try {
    TOfficeProcess::Instance().Shutdown();
  } catch (...) {
  }
}

}  // namespace

std::string FindOfficeProgramDir() {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::string list = path;
  size_t start = 0;
  // Using <= lets the text after the last colon be tried as an entry; start then passes the size
  // and the loop ends.
  while (start <= list.size()) {
    size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    start = end + 1;
    if (dir.empty()) continue;
    std::string candidate = dir + "/soffice";
    if (!IsExecutable(candidate)) continue;
    std::error_code ec;
    // Symlinks are resolved so that soffice.bin is looked for beside the real program, not beside
    // a link on PATH.
    std::filesystem::path real = std::filesystem::canonical(candidate, ec);
    if (ec) continue;
    std::string program = real.parent_path().string();
    if (IsExecutable(program + "/soffice.bin")) return program;
  }
  return std::string();
}

bool CanShowOfficeWindows(const std::string& AProgramDir) {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Windows need an X11 or Wayland display and one of the listed window plugins in the program
  // folder; otherwise the office runs headless.
  if (!(x && *x) && !(wayland && *wayland)) return false;
  for (const char* plugin : {"gtk3", "gtk4", "kf5", "qt5", "qt6", "gen"})
    if (::access((AProgramDir + "/libvclplug_" + plugin + "lo.so").c_str(), R_OK) == 0) return true;
  return false;
}

TOfficeProcess& TOfficeProcess::Instance() {
  // Never deleted, so the instance still exists when ExitHandler runs at exit.
  static TOfficeProcess* instance = new TOfficeProcess();  // lives until exit: the exit handler uses it
  return *instance;
}

// Polls without blocking; no child, a reaped child and a failed waitpid all count as ended, and
// each of them clears FPid and the temp folder's writer.
bool TOfficeProcess::ChildEnded(int& AStatus) {
  if (FPid <= 0) return true;
  pid_t done = ::waitpid(FPid, &AStatus, WNOHANG);
  if (done == FPid || done < 0) {
    FPid = -1;
    if (FTemp) FTemp->SetWriter(0);
    return true;
  }
  return false;
}

void TOfficeProcess::MakeFolders() {
  if (FTemp) return;
  const std::string pipePrefix = "OSL_PIPE_" + std::to_string(::getuid()) + "_kvpublic-";
  const std::string base = TempFolderBase();
  std::error_code ec;
  // When the temporary base is /tmp itself, one folder holds both the temporary files and the
  // pipe; otherwise a second folder in /tmp holds the pipe.
  const bool baseIsTmp = std::filesystem::equivalent(base, "/tmp", ec);
  FTemp = std::make_unique<TPrivateFolder>(base, baseIsTmp ? pipePrefix : "kvpublic-office-");
  if (!baseIsTmp) FPipe = std::make_unique<TPrivateFolder>("/tmp", pipePrefix);
  const TPrivateFolder& pipe = FPipe ? *FPipe : *FTemp;
  // The pipe name keeps the folder name from "kvpublic-" on, plus "/office"; Start later expects
  // the office's socket at PipeDir() + "/office".
  FPipeName = pipe.Name().substr(pipePrefix.size() - std::string("kvpublic-").size()) + "/office";
}

std::string TOfficeProcess::TempDir() {
  MakeFolders();
  return FTemp->Path();
}

std::string TOfficeProcess::PipeDir() const {
  if (FPipe) return FPipe->Path();
  return FTemp ? FTemp->Path() : std::string();
}

uno::Reference<frame::XDesktop2> TOfficeProcess::Desktop(bool AVisible) {
  // A running office is reused only while its child process lives and a cheap call on the desktop
  // answers.
  if (FDesktop.is()) {
    int status = 0;
    bool alive = !ChildEnded(status);
    if (alive) {
      try {
        FDesktop->getCurrentComponent();
      } catch (const uno::Exception&) {
        alive = false;
      }
    }
    // A request for windows from an office started headless restarts it, but only when windows can
    // be shown at all.
    bool upgrade = AVisible && !FVisible && CanShowOfficeWindows(FProgramDir);
    if (alive && !upgrade) return FDesktop;
    Shutdown();
  }
  Start(AVisible);
  return FDesktop;
}

void TOfficeProcess::Spawn() {
  std::vector<std::string> args = {FProgramDir + "/soffice.bin",
                                   "--nologo",
                                   "--nodefault",
                                   "--norestore",
                                   "--nolockcheck",
                                   "-env:UserInstallation=" + FProfileUrl,
                                   "--accept=pipe,name=" + FPipeName + ";urp;StarOffice.ComponentContext"};
  // The headless flags go right after the program path.
  if (!FVisible) args.insert(args.begin() + 1, {"--headless", "--invisible"});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  // The environment with TMPDIR set to the private folder: the office's
  // temporary files go there (made before fork: the child only execs).
  std::vector<std::string> env;
  for (char** e = environ; e && *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  env.push_back("TMPDIR=" + FTemp->Path());
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // The parent's pid is taken before fork so the child can tell that its parent already died
  // before prctl took effect.
  pid_t parent = ::getpid();
  pid_t pid = ::fork();
  if (pid < 0) throw EOleSysError("cannot start the office program: fork failed");
  if (pid == 0) {
    // The office ends with this process, however this process ends.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // A parent that ended between fork and prctl would never send the death signal, so the child
    // gives up.
    if (::getppid() != parent) ::_exit(127);
    int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  FPid = pid;
  // The office is recorded as the temp folder's writer; ChildEnded resets it to 0.
  FTemp->SetWriter(pid);
}

void TOfficeProcess::Start(bool AVisible) {
  FProgramDir = FindOfficeProgramDir();
  if (FProgramDir.empty()) throw EOleSysError("the office program (soffice) is not installed or not on the PATH");
  FVisible = AVisible && CanShowOfficeWindows(FProgramDir);

  if (!FLocal.is()) {
    try {
      rtl::Bootstrap::set("URE_BOOTSTRAP", ToOUString("vnd.sun.star.pathname:" + FProgramDir + "/fundamentalrc"));
      FLocal = cppu::defaultBootstrap_InitialComponentContext();
    } catch (const uno::Exception& e) {
      throw EOleSysError("cannot start the office's component runtime: " + ToUtf8(e.Message));
    }
  }

  // A profile of our own, kept between runs (a new profile costs the office
  // a restart); a profile in use by another of our processes is skipped.
  if (FProfileUrl.empty()) {
    std::string base = ProfileBaseDir();
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    // Up to 16 numbered profiles are tried. The flock held through FProfileLock marks a profile as
    // in use for this process's lifetime. O_CLOEXEC keeps the descriptor out of the office child.
    // A lock file that cannot be opened ends the search.
    for (int n = 0; n < 16 && FProfileLock < 0; ++n) {
      std::string profile = base + "/office-profile-" + std::to_string(n);
      int fd = ::open((profile + ".lock").c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0600);
      if (fd < 0) break;
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        FProfileLock = fd;
        FProfileUrl = FileUrl(profile);
      } else {
        ::close(fd);
      }
    }
    if (FProfileUrl.empty()) throw EOleSysError("no office profile folder can be used under " + base);
  }

  // Spawn needs FTemp and FPipeName, so the folders come first.
  MakeFolders();
  Spawn();

  uno::Reference<bridge::XUnoUrlResolver> resolver = bridge::UnoUrlResolver::create(FLocal);
  rtl::OUString url = ToOUString("uno:pipe,name=" + FPipeName + ";urp;StarOffice.ComponentContext");
  auto deadline = std::chrono::steady_clock::now() + StartTimeout;
  int restarts = 0;
  // Polls every 50 ms. NoConnectException means the office is not listening yet, and any other UNO
  // error is fatal. An exit with status 81 respawns, up to three times. Any other end, or passing
  // the deadline, shuts down and raises EOleSysError.
  for (;;) {
    try {
      uno::Reference<uno::XComponentContext> remote(resolver->resolve(url), uno::UNO_QUERY_THROW);
      FDesktop = frame::Desktop::create(remote);
      break;
    } catch (const connection::NoConnectException&) {
    } catch (const uno::Exception& e) {
      Shutdown();
      throw EOleSysError("cannot reach the office program: " + ToUtf8(e.Message));
    }
    int status = 0;
    if (ChildEnded(status)) {
      if (WIFEXITED(status) && WEXITSTATUS(status) == RestartRequested && ++restarts <= 3) {
        Spawn();
      } else {
        Shutdown();
        throw EOleSysError("the office program ended while starting (status " + std::to_string(status) + ")");
      }
    }
    if (std::chrono::steady_clock::now() > deadline) {
      Shutdown();
      throw EOleSysError("the office program did not answer within two minutes");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // The peer: the pipe answering is a socket of this user in our private
  // folder (nobody else can have made it there).
  struct stat pipe;
  // lstat does not follow a link, so only a real socket owned by this user in the private folder
  // passes.
  if (::lstat((PipeDir() + "/office").c_str(), &pipe) != 0 || !S_ISSOCK(pipe.st_mode) || pipe.st_uid != ::getuid()) {
    Shutdown();
    throw EOleSysError("the office's pipe is not the one this process made");
  }
  // The exit handler is registered once per process, however often the office restarts.
  if (!FExitHandler) {
    std::atexit(ExitHandler);
    FExitHandler = true;
  }
}

void TOfficeProcess::Shutdown() {
  if (FDesktop.is()) {
    try {
      // Errors are ignored because the bridge may already be gone when the office has died.
      FDesktop->terminate();
    } catch (...) {
    }
    try {
      FDesktop.clear();
    } catch (...) {
    }
  }
  if (FPid > 0) {
    int status = 0;
    auto waitFor = [&](std::chrono::milliseconds ALimit) {
      auto until = std::chrono::steady_clock::now() + ALimit;
      while (!ChildEnded(status)) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      return true;
    };
    // The office gets 10 s to exit on its own, then SIGTERM and 3 s more, then SIGKILL with a
    // blocking wait.
    if (!waitFor(std::chrono::seconds(10))) {
      ::kill(FPid, SIGTERM);
      if (!waitFor(std::chrono::seconds(3))) {
        ::kill(FPid, SIGKILL);
        ::waitpid(FPid, &status, 0);
        FPid = -1;
      }
    }
  }
  FVisible = false;
  // The pipe and the temporary files go with the office.
  FPipe.reset();
  FTemp.reset();
  // MakeFolders runs again on the next Start, since FTemp is reset, so each office gets fresh
  // folders and a fresh pipe name.
  FPipeName.clear();
}

}  // namespace kv::office
