// The office process that the word processor service drives: found on the
// PATH, started once per process with a profile of its own, reached over
// the office's component bridge (a named pipe), restarted when it went away,
// and ended when this process ends.
#pragma once

#include <sys/types.h>

#include <string>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace kv::office {

// The folder of the office program (holding soffice.bin), found through the
// "soffice" on the PATH; empty when there is none.
std::string FindOfficeProgramDir();

// True when the office can show windows here: a display is set and the
// office has a desktop user-interface module installed.
bool CanShowOfficeWindows(const std::string& AProgramDir);

class TOfficeProcess {
 public:
  // The one office process of this process.
  static TOfficeProcess& Instance();

  // The office's desktop, starting the office when it is not running (or
  // no longer answers).  AVisible asks for an office that can show windows:
  // a headless office is then replaced when windows can be shown at all.
  // Raises EOleSysError when the office cannot be found or started.
  com::sun::star::uno::Reference<com::sun::star::frame::XDesktop2> Desktop(bool AVisible);
  // True when the running office shows windows.
  bool Visible() const { return FVisible; }
  // Ends the office (asks it to terminate, then signals it).
  void Shutdown();

 private:
  TOfficeProcess() = default;
  void Start(bool AVisible);
  void Spawn();
  bool ChildEnded(int& AStatus);

  std::string FProgramDir;
  std::string FPipeName;
  std::string FProfileUrl;
  int FProfileLock = -1;
  pid_t FPid = -1;
  bool FVisible = false;
  bool FExitHandler = false;
  com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> FLocal;
  com::sun::star::uno::Reference<com::sun::star::frame::XDesktop2> FDesktop;
};

}  // namespace kv::office
