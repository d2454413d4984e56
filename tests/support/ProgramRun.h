// Running the built kvpublic program from a test: in a session of its own
// (no controlling terminal), stdin empty, stdout and stderr caught in files,
// optionally in another folder, with a limit on the size of the files it
// writes (a full disk as the program sees it) or on its stack, and optionally
// started in the background so that a test can signal it.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/Streams.h"
#include "support/TestFiles.h"

namespace kv::testing {

struct TRun {
  int Code = -1;   // exit code; 128 + the signal when a signal ended it
  int Signal = 0;  // the signal that ended it, 0 when it exited
  std::string Out, Err;
};

struct TRunOptions {
  std::string WorkingDir;  // empty: the test's own
  long FileSizeLimit = 0;  // bytes a written file may reach (0: no limit)
  long StackLimit = 0;     // bytes of stack the program's main thread may use (0: as inherited)
  // With a file size limit: SIGXFSZ keeps its default action (which ends the
  // process unless it handles the signal), as `ulimit -f` in a shell leaves
  // it, instead of being ignored.
  bool DefaultFileSizeSignal = false;
};

// A started kvpublic; Wait collects it.
class TProgram {
 public:
  TProgram(const std::vector<std::string>& AArgs, const TScratchDir& ADir, const TRunOptions& AOptions = {})
      : FOut(ADir.File(".stdout" + std::to_string(++Started()))), FErr(ADir.File(".stderr" + std::to_string(Started()))) {
    std::string program = std::string(KV_BINARY_DIR) + "/kvpublic";
    std::vector<std::string> args = {program};
    args.insert(args.end(), AArgs.begin(), AArgs.end());
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    FPid = ::fork();
    if (FPid == 0) {
      ::setsid();
      int in = ::open("/dev/null", O_RDONLY);
      int out = ::open(FOut.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = ::open(FErr.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(in, 0);
      ::dup2(out, 1);
      ::dup2(err, 2);
      if (!AOptions.WorkingDir.empty() && ::chdir(AOptions.WorkingDir.c_str()) != 0) ::_exit(125);
      if (AOptions.StackLimit > 0) {
        struct rlimit limit = {static_cast<rlim_t>(AOptions.StackLimit), static_cast<rlim_t>(AOptions.StackLimit)};
        ::setrlimit(RLIMIT_STACK, &limit);
      }
      if (AOptions.FileSizeLimit > 0) {
        ::signal(SIGXFSZ, AOptions.DefaultFileSizeSignal ? SIG_DFL : SIG_IGN);
        struct rlimit limit = {static_cast<rlim_t>(AOptions.FileSizeLimit), static_cast<rlim_t>(AOptions.FileSizeLimit)};
        ::setrlimit(RLIMIT_FSIZE, &limit);
      }
      ::execv(program.c_str(), argv.data());
      ::_exit(127);
    }
    if (FPid < 0) ADD_FAILURE() << "cannot start " << program;
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;
  ~TProgram() {
    if (FPid > 0) {
      ::kill(FPid, SIGKILL);
      Wait();
    }
  }

  pid_t Pid() const { return FPid; }

  // Programs started so far (each catches its output in files of its own).
  static int& Started() {
    static int count = 0;
    return count;
  }

  TRun Wait() {
    TRun run;
    if (FPid <= 0) return run;
    int status = 0;
    ::waitpid(FPid, &status, 0);
    FPid = -1;
    run.Signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    run.Code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + run.Signal;
    run.Out = ReadFileBytes(FOut);
    run.Err = ReadFileBytes(FErr);
    std::remove(FOut.c_str());
    std::remove(FErr.c_str());
    return run;
  }

 private:
  std::string FOut, FErr;
  pid_t FPid = -1;
};

// Runs kvpublic to its end.
inline TRun RunProgram(const std::vector<std::string>& AArgs, const TScratchDir& ADir,
                       const TRunOptions& AOptions = {}) {
  TProgram program(AArgs, ADir, AOptions);
  return program.Wait();
}

}  // namespace kv::testing
