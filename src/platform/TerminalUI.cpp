// The terminal UI service: prompts on the terminal, safe answers without one.
#include "platform/TerminalUI.h"

#include <unistd.h>

#include <vector>

#include "platform/Files.h"
#include "platform/SysUtils.h"

namespace kv {

namespace {

// "\r\n" and lone "\r" become "\n", as a message box shows them as line breaks.
std::string TerminalText(const std::string& AText) {
  std::string out;
  for (size_t i = 0; i < AText.size(); ++i) {
    if (AText[i] == '\r') {
      out.push_back('\n');
      // For "\r\n" the "\n" is skipped so the pair gives a single break; for example, "a\r\nb\rc"
      // becomes "a\nb\nc".
      if (i + 1 < AText.size() && AText[i + 1] == '\n') ++i;
    } else {
      out.push_back(AText[i]);
    }
  }
  return out;
}

struct TButton {
  int Id;
  const char* Word;     // typed answer (its first letter works too)
  const char* Chinese;  // the button's caption on a Chinese system, also an answer
};

// Either the word, its first letter or the Chinese caption is accepted as the typed answer for a
// button.
constexpr TButton kOk{IDOK, "ok", "确定"}, kCancel{IDCANCEL, "cancel", "取消"}, kAbort{IDABORT, "abort", "中止"},
    kRetry{IDRETRY, "retry", "重试"}, kIgnore{IDIGNORE, "ignore", "忽略"}, kYes{IDYES, "yes", "是"},
    kNo{IDNO, "no", "否"};

// The buttons of a message box, in their order on screen.
std::vector<TButton> ButtonsOf(int AFlags) {
  // Only the low four bits choose the button set; MB_OK and any value not listed give a single OK
  // button.
  switch (AFlags & 0x0F) {
    case MB_OKCANCEL:
      return {kOk, kCancel};
    case MB_ABORTRETRYIGNORE:
      return {kAbort, kRetry, kIgnore};
    case MB_YESNOCANCEL:
      return {kYes, kNo, kCancel};
    case MB_YESNO:
      return {kYes, kNo};
    case MB_RETRYCANCEL:
      return {kRetry, kCancel};
    default:
      return {kOk};
  }
}

const char* WordOf(int AButton) {
  switch (AButton) {
    case IDOK:
      return "ok";
    case IDCANCEL:
      return "cancel";
    case IDABORT:
      return "abort";
    case IDRETRY:
      return "retry";
    case IDIGNORE:
      return "ignore";
    case IDYES:
      return "yes";
    case IDNO:
      return "no";
    default:
      // "?" is returned for an id outside the seven buttons.
      return "?";
  }
}

}  // namespace

TTerminalUIService::TTerminalUIService() {
  // Prompts and answers both use the terminal, even when stdin or stderr are redirected.
  FTty = std::fopen("/dev/tty", "r+");
  if (FTty) {
    FIn = FOut = FTty;
  } else {
    // Without a tty, stdin is read only if it is a terminal; otherwise FIn stays null, which makes
    // the service non-interactive while prompts still go to stderr.
    FIn = ::isatty(STDIN_FILENO) ? stdin : nullptr;
    FOut = stderr;
  }
}

TTerminalUIService::TTerminalUIService(std::FILE* AIn, std::FILE* AOut) : FIn(AIn), FOut(AOut) {}

TTerminalUIService::~TTerminalUIService() {
  if (FTty) std::fclose(FTty);
}

void TTerminalUIService::Write(const std::string& AText) {
  if (!FOut) return;
  std::fputs(AText.c_str(), FOut);
  // The flush makes the prompt appear before ReadLine blocks for the answer.
  std::fflush(FOut);
}

bool TTerminalUIService::ReadLine(std::string& ALine) {
  if (!FIn) return false;
  ALine.clear();
  int c;
  while ((c = std::fgetc(FIn)) != EOF && c != '\n') ALine.push_back(static_cast<char>(c));
  // A last line without "\n" is still returned; only an end of input with nothing read gives
  // false, while an empty line gives true with an empty ALine.
  if (c == EOF && ALine.empty()) return false;
  // This drops the "\r" of a CRLF line ending.
  if (!ALine.empty() && ALine.back() == '\r') ALine.pop_back();
  return true;
}

bool TTerminalUIService::SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  std::string title = ARequest.Title.empty() ? "Save as" : ARequest.Title;
  std::string types = FilterDescription(ARequest.Filter);
  // With an empty Title, filter types T and FileName "a.txt", the prompt is "Save as (T) [a.txt]:
  // ".
  std::string prompt = title + (types.empty() ? "" : " (" + types + ")") + " [" + ARequest.FileName + "]: ";
  if (!Interactive()) {
    Write(prompt + "cancelled (no terminal to answer)\n");
    return false;
  }
  Write(prompt);
  std::string line;
  if (!ReadLine(line)) {
    Write("\n");
    return false;
  }
  line = Trim(line);
  // An empty answer accepts the proposed name; if that is empty too, the dialog counts as
  // cancelled.
  std::string name = line.empty() ? ARequest.FileName : line;
  if (name.empty()) return false;
  // Relative names are joined to InitialDir and absolute ones are kept; for example, "out.csv"
  // with InitialDir "/tmp" gives "/tmp/out.csv".
  if (name[0] != '/' && !ARequest.InitialDir.empty()) name = ARequest.InitialDir + "/" + name;
  AFileName = name;
  return true;
}

int TTerminalUIService::MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  std::vector<TButton> buttons = ButtonsOf(AFlags);
  std::string choices;
  std::string chinese;
  for (const TButton& b : buttons) {
    choices += std::string(choices.empty() ? "" : "/") + b.Word;
    chinese += std::string(chinese.empty() ? "" : "/") + b.Chinese;
  }
  // For MB_YESNO the result is "yes/no, 是/否".
  choices += ", " + chinese;
  std::string head = (ACaption.empty() ? std::string() : "[" + ACaption + "]\n") + TerminalText(AText) + "\n";
  if (!Interactive()) {
    Write(head + "(" + choices + ") " + WordOf(DefaultMessageBoxAnswer(AFlags)) + " (no terminal to answer)\n");
    return DefaultMessageBoxAnswer(AFlags);
  }
  Write(head);
  for (;;) {
    Write("(" + choices + ") ");
    std::string line;
    if (!ReadLine(line)) {
      Write("\n");
      return DefaultMessageBoxAnswer(AFlags);
    }
    std::string answer = LowerCaseAscii(Trim(line));
    // An empty answer counts only when there is a single button; otherwise it, like any answer
    // that matches nothing, leads to the prompt being asked again.
    if (buttons.size() == 1 && answer.empty()) return buttons[0].Id;
    // Input is lowercased, so "Y" or "YES" match yes. The first letters within each button set
    // differ, so a single letter picks one button.
    for (const TButton& b : buttons)
      if (!answer.empty() &&
          (answer == b.Word || answer == b.Chinese || (answer.size() == 1 && answer[0] == b.Word[0])))
        return b.Id;
  }
}

void TTerminalUIService::ShowMessage(const std::string& AText) { Write(TerminalText(AText) + "\n"); }

}  // namespace kv
