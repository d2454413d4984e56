// The office process that the word processor service drives: found on the
// PATH, started once per process with a profile of its own, reached over
// the office's component bridge (a named pipe), restarted when it went away,
// and ended when this process ends.
//
// Its temporary files (the office's own, the table packages it imports) go
// to a private folder (PrivateFolder.h) under $TMPDIR that the office is
// started with as its TMPDIR; its pipe lies in a private folder too, under
// an unguessable name: the office makes its pipes as
// /tmp/OSL_PIPE_<uid>_<name>, so the pipe is named "<folder>/office" after
// a private folder /tmp/OSL_PIPE_<uid>_kvpublic-<random> (one folder for
// both when $TMPDIR is /tmp).  Nobody else can create or reach a pipe in a
// folder only this user can enter.  The folders go when the office ends,
// at exit, and on a termination signal.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include "platform/system/PrivateFolder.h"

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
  // Ends the office (asks it to terminate, then signals it) and removes its
  // private folders.
  void Shutdown();
  // The office's private temporary folder (made when it is not there).
  std::string TempDir();
  // The folder that holds the office's pipe and the pipe's name ("" before
  // the first start).
  std::string PipeDir() const;
  const std::string& PipeName() const { return FPipeName; }

 private:
  TOfficeProcess() = default;
  void Start(bool AVisible);
  void Spawn();
  bool ChildEnded(int& AStatus);

  void MakeFolders();

  std::string FProgramDir;
  std::string FPipeName;
  std::unique_ptr<TPrivateFolder> FTemp;
  std::unique_ptr<TPrivateFolder> FPipe;  // when not FTemp
  std::string FProfileUrl;
  int FProfileLock = -1;
  pid_t FPid = -1;
  bool FVisible = false;
  bool FExitHandler = false;
  com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> FLocal;
  com::sun::star::uno::Reference<com::sun::star::frame::XDesktop2> FDesktop;
};

}  // namespace kv::office
