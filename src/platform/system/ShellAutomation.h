// The shell automation service: is a spreadsheet application installed, and
// the shell's "open" of a file.
//
// The Excel menu command opens the workbook it wrote with the desktop's
// spreadsheet program, but only when one is installed.  On the desktop the
// test was the creation of the spreadsheet's automation object; here the
// service answers it.  The process's service is a desktop one unless a test
// or a host installs another (a recording fake, for example).
#pragma once

#include <string>

namespace kv {

class TShellAutomation {
 public:
  virtual ~TShellAutomation() = default;
  // Whether a program that opens .xls workbooks is installed.
  virtual bool SpreadsheetInstalled() = 0;
  // Asks the shell to open AFileName (verb "open", no parameters, window
  // maximised).  Never waits for the program and reports nothing: its
  // outcome is ignored.
  virtual void ShellOpen(const std::string& AFileName) = 0;
};

// The desktop's service.  A spreadsheet counts as installed when LibreOffice
// Calc is on the PATH ("localc", or "soffice"/"libreoffice" whose program
// folder holds the Calc module) or when the desktop names a default
// application for the .xls type (`xdg-mime query default
// application/vnd.ms-excel`).  ShellOpen starts `xdg-open FILE` detached (its
// own session, standard streams on /dev/null, never waited for).
class TDesktopShellAutomation : public TShellAutomation {
 public:
  bool SpreadsheetInstalled() override;
  void ShellOpen(const std::string& AFileName) override;
};

// The process's service: the installed one, else a desktop service.
TShellAutomation& ShellAutomation();
// Installs a service the caller keeps alive; nullptr returns to the desktop one.
void SetShellAutomation(TShellAutomation* AService);

// Installs a service for the lifetime of the scope, then restores the one
// installed before.
class TShellAutomationScope {
 public:
  explicit TShellAutomationScope(TShellAutomation& AService);
  ~TShellAutomationScope();
  TShellAutomationScope(const TShellAutomationScope&) = delete;
  TShellAutomationScope& operator=(const TShellAutomationScope&) = delete;

 private:
  TShellAutomation* FPrevious;
};

}  // namespace kv
