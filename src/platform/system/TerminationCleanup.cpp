// The termination signal handlers and the clean-ups they run.
#include "platform/system/TerminationCleanup.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <iterator>
#include <mutex>

namespace kv {

namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int kCleanupCount = 8;

std::atomic<TTerminationCleanup> GCleanups[kCleanupCount];
struct sigaction GPreviousActions[std::size(kSignals)];
std::mutex GAddMutex;

void RunCleanups() {
  for (auto& cleanup : GCleanups)
    if (TTerminationCleanup run = cleanup.load()) run();
}

void OnTerminationSignal(int ASignal, siginfo_t* AInfo, void*) {
  const int saved = errno;
  // The file size limit reached by a write of this process: the write fails
  // with EFBIG and the export fails as on a full disk.  Sent by another
  // process, SIGXFSZ ends the process like the other signals.
  if (ASignal == SIGXFSZ && AInfo && AInfo->si_code == SI_USER && AInfo->si_pid == ::getpid()) {
    errno = saved;
    return;
  }
  RunCleanups();
  // The earlier action of the signal runs next (the default one ends the
  // process with the signal, as if nothing had been installed).
  for (size_t i = 0; i < std::size(kSignals); ++i)
    if (kSignals[i] == ASignal) ::sigaction(ASignal, &GPreviousActions[i], nullptr);
  ::raise(ASignal);
  errno = saved;
}

void InstallHandlers() {
  for (size_t i = 0; i < std::size(kSignals); ++i) {
    struct sigaction current {};
    if (::sigaction(kSignals[i], nullptr, &current) != 0) continue;
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN) continue;
    GPreviousActions[i] = current;
    struct sigaction action {};
    action.sa_sigaction = OnTerminationSignal;
    action.sa_flags = SA_SIGINFO;
    sigemptyset(&action.sa_mask);
    for (int other : kSignals) sigaddset(&action.sa_mask, other);
    ::sigaction(kSignals[i], &action, nullptr);
  }
}

// The clean-ups that also run at exit, each once.
std::atomic<TTerminationCleanup> GExitCleanups[kCleanupCount];

void RunExitCleanups() {
  for (auto& cleanup : GExitCleanups)
    if (TTerminationCleanup run = cleanup.load()) run();
}

}  // namespace

void AddTerminationCleanup(TTerminationCleanup ACleanup, bool AAtExit) {
  std::lock_guard<std::mutex> lock(GAddMutex);
  static bool installed = false;
  if (!installed) {
    InstallHandlers();
    std::atexit(RunExitCleanups);
    installed = true;
  }
  auto add = [ACleanup](std::atomic<TTerminationCleanup>(&AList)[kCleanupCount]) {
    for (auto& slot : AList) {
      TTerminationCleanup present = slot.load();
      if (present == ACleanup) return;
      if (!present) {
        slot.store(ACleanup);
        return;
      }
    }
    std::abort();  // more clean-ups than the fixed list holds: a programming error
  };
  add(GCleanups);
  if (AAtExit) add(GExitCleanups);
}

}  // namespace kv
