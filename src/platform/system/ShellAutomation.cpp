// The desktop's shell automation: spreadsheet presence and a detached
// xdg-open.
#include "platform/system/ShellAutomation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace kv {

namespace {

TShellAutomation* GInstalled = nullptr;

// The full path of an executable named AName in a folder of PATH; "" if none.
std::string FindOnPath(const std::string& AName) {
  const char* path = std::getenv("PATH");
  if (!path) return std::string();
  std::stringstream folders(path);
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    if (folder.empty()) folder = ".";
    std::string candidate = folder + "/" + AName;
    struct stat st;
    if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::string();
}

// Whether the office suite started by ALauncher has its Calc module: the
// launcher is a link into the suite's program folder, which holds it.
bool SuiteHasCalc(const std::string& ALauncher) {
  std::error_code ec;
  std::filesystem::path program = std::filesystem::canonical(ALauncher, ec);
  if (ec) return false;
  return std::filesystem::exists(program.parent_path() / "libsclo.so", ec);
}

// The desktop's default application for .xls files; "" when none is named
// or the query cannot run.
std::string DefaultXlsApplication() {
  if (FindOnPath("xdg-mime").empty()) return std::string();
  std::FILE* pipe = popen("xdg-mime query default application/vnd.ms-excel 2>/dev/null", "r");
  if (!pipe) return std::string();
  std::string out;
  char buffer[256];
  while (size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace

bool TDesktopShellAutomation::SpreadsheetInstalled() {
  if (!FindOnPath("localc").empty()) return true;
  for (const char* launcher : {"soffice", "libreoffice"}) {
    std::string found = FindOnPath(launcher);
    if (!found.empty() && SuiteHasCalc(found)) return true;
  }
  return !DefaultXlsApplication().empty();
}

void TDesktopShellAutomation::ShellOpen(const std::string& AFileName) {
  // Two forks: the child starts the opener in a session of its own and
  // leaves at once, so the opener is nobody's child here and is never
  // waited for.
  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    setsid();
    if (fork() == 0) {
      int null = open("/dev/null", O_RDWR);
      if (null >= 0) {
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        if (null > 2) close(null);
      }
      execlp("xdg-open", "xdg-open", AFileName.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
}

TShellAutomation& ShellAutomation() {
  static TDesktopShellAutomation desktop;
  return GInstalled ? *GInstalled : desktop;
}

void SetShellAutomation(TShellAutomation* AService) { GInstalled = AService; }

TShellAutomationScope::TShellAutomationScope(TShellAutomation& AService) : FPrevious(GInstalled) {
  GInstalled = &AService;
}

TShellAutomationScope::~TShellAutomationScope() { GInstalled = FPrevious; }

}  // namespace kv
