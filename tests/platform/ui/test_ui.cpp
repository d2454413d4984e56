// The UI service implementations, the save dialog and the application
// object's message box, hook and error text.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"
#include "platform/ui/TerminalUI.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

using testing::TCurrentDirGuard;
using testing::TScratchDir;

// Answers queued on the scripted service are used in order, one per question. A confirmed save
// writes the queued name into the out parameter. A cancelled one returns false and leaves the name
// as it was. Every save dialog, message box and ShowMessage is recorded with its answer.
TEST(ScriptedUI, AnswersInOrderAndRecordsEveryQuestion) {
  TScriptedUIService ui;
  ui.QueueSave("/tmp/a.dbf");
  ui.QueueSaveCancel();
  ui.QueueAnswer(IDNO);
  ui.QueueAnswer(IDYES);
  std::string name = "unchanged";
  EXPECT_TRUE(ui.SaveDialog({"DBF文件(*.dbf)|*.dbf", "untitle", "", ""}, name));
  EXPECT_EQ(name, "/tmp/a.dbf");
  // The second queued entry is the cancel, so the name still holds the path from the first dialog.
  EXPECT_FALSE(ui.SaveDialog({"X|*.x", "other", "", ""}, name));
  EXPECT_EQ(name, "/tmp/a.dbf");
  EXPECT_EQ(ui.MessageBox("q1", "c", MB_YESNO), IDNO);
  EXPECT_EQ(ui.MessageBox("q2", "c", MB_YESNO), IDYES);
  ui.ShowMessage("note");
  // Five records: two save dialogs, two message boxes and the ShowMessage, which consumes no
  // queued answer.
  ASSERT_EQ(ui.Questions().size(), 5u);
  EXPECT_EQ(ui.Questions()[0].Filter, "DBF文件(*.dbf)|*.dbf");
  EXPECT_EQ(ui.Questions()[0].Text, "untitle");
  // A confirmed save is recorded as IDOK and a cancelled one as IDCANCEL, so both kinds can be
  // checked like message box answers.
  EXPECT_EQ(ui.Questions()[0].Answer, IDOK);
  EXPECT_EQ(ui.Questions()[1].Answer, IDCANCEL);
  EXPECT_EQ(ui.Questions()[2].Text, "q1");
  EXPECT_EQ(ui.Questions()[3].Answer, IDYES);
  EXPECT_EQ(ui.Questions()[4].Kind, TUIQuestionKind::ShowMessage);
  // The queue is now empty and there is no fallback, so any further question throws EUIScriptError
  // instead of inventing an answer.
  EXPECT_THROW(ui.MessageBox("unexpected", "c", MB_YESNO), EUIScriptError);
  EXPECT_THROW(ui.SaveDialog({}, name), EUIScriptError);
}

TEST(ScriptedUI, UnansweredQuestionsGoToTheFallback) {
  TScriptedUIService fallback;
  fallback.QueueAnswer(IDCANCEL);
  TScriptedUIService ui(&fallback);
  ui.QueueAnswer(IDOK);
  EXPECT_EQ(ui.MessageBox("first", "", MB_OKCANCEL), IDOK);
  // The service's own queue ran out after "first", so "second" goes to the fallback, which answers
  // IDCANCEL. The question is recorded by both services: the fallback holds one record and the
  // outer service holds two.
  EXPECT_EQ(ui.MessageBox("second", "", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(fallback.Questions().size(), 1u);
  EXPECT_EQ(fallback.Questions()[0].Text, "second");
  EXPECT_EQ(ui.Questions().size(), 2u);
}

// A terminal service reading AInput and writing into a buffer.
struct TTerminalRun {
  // Buffer and Size get their default values before this body runs, so open_memstream can point at
  // them. In reads straight from Input's storage, so Input must not change while In is open. A
  // non-interactive run passes a null input stream.
  explicit TTerminalRun(const std::string& AInput, bool AInteractive = true) : Input(AInput) {
    In = AInteractive ? fmemopen(Input.data(), Input.size(), "r") : nullptr;
    Out = open_memstream(&Buffer, &Size);
    Service = std::make_unique<TTerminalUIService>(In, Out);
  }
  // The service is destroyed first, while the streams it was given are still open. Buffer is freed
  // only after fclose, because open_memstream updates it until the stream is closed.
  ~TTerminalRun() {
    Service.reset();
    if (In) std::fclose(In);
    std::fclose(Out);
    std::free(Buffer);
  }
  // Flushing makes open_memstream update Buffer and Size with everything written so far.
  std::string Written() {
    std::fflush(Out);
    return std::string(Buffer, Size);
  }
  std::string Input;
  std::FILE* In;
  std::FILE* Out;
  char* Buffer = nullptr;
  size_t Size = 0;
  std::unique_ptr<TTerminalUIService> Service;
};

// "maybe" names no button, so the prompt is printed again. "  Y " is trimmed and matched without
// regard to case. The caption is printed in brackets, and a carriage return in the text becomes a
// newline.
TEST(TerminalUI, AsksUntilAButtonIsNamed) {
  TTerminalRun run("maybe\n  Y \n");
  EXPECT_EQ(run.Service->MessageBox("  文件: a 已经存在,\r是否替换原有文件? ", "提示信息", MB_YESNO | MB_ICONQUESTION),
            IDYES);
  std::string out = run.Written();
  EXPECT_NE(out.find("[提示信息]\n  文件: a 已经存在,\n是否替换原有文件? \n"), std::string::npos) << out;
  EXPECT_EQ(out.find('\r'), std::string::npos);
  // Asked twice: the first answer named no button.
  EXPECT_NE(out.find("(yes/no, 是/否) (yes/no, 是/否) "), std::string::npos) << out;
}

// Each case runs on a fresh terminal: Chinese button names, one-letter answers and surrounding
// blanks all select a button.
TEST(TerminalUI, ChineseAndShortAnswers) {
  const struct {
    const char* Input;
    int Flags, Expected;
  } cases[] = {
      {"是\n", MB_YESNO, IDYES},      {"否\n", MB_YESNO, IDNO},          {" 是 \n", MB_YESNO, IDYES},
      {"y\n", MB_YESNO, IDYES},       {"N\n", MB_YESNO, IDNO},           {"取消\n", MB_YESNOCANCEL, IDCANCEL},
      {"确定\n", MB_OKCANCEL, IDOK},  {"是否\n否\n", MB_YESNO, IDNO},  // "是否" names no button: asked again
  };
  for (const auto& c : cases) {
    TTerminalRun run(c.Input);
    EXPECT_EQ(run.Service->MessageBox("q", "", c.Flags), c.Expected) << c.Input;
  }
}

// End of input and a missing input stream both return the cautious button for each flag set: IDNO
// for yes/no, IDCANCEL when cancel exists, IDABORT for abort/retry/ignore. Without a terminal a
// notice is also written.
TEST(TerminalUI, EndOfInputAndNoTerminalGiveTheSafeAnswer) {
  const struct {
    int Flags, Expected;
  } cases[] = {{MB_YESNO, IDNO},
               {MB_YESNOCANCEL, IDCANCEL},
               {MB_OKCANCEL, IDCANCEL},
               {MB_OK, IDOK},
               {MB_ABORTRETRYIGNORE, IDABORT}};
  for (const auto& c : cases) {
    TTerminalRun eof("");
    EXPECT_EQ(eof.Service->MessageBox("q", "", c.Flags), c.Expected);
    TTerminalRun none("", false);
    EXPECT_FALSE(none.Service->Interactive());
    EXPECT_EQ(none.Service->MessageBox("q", "", c.Flags), c.Expected);
    EXPECT_NE(none.Written().find("(no terminal to answer)"), std::string::npos);
  }
  // Without a terminal the save dialog is declined and the proposed name is kept.
  TTerminalRun none("", false);
  std::string name = "kept";
  EXPECT_FALSE(none.Service->SaveDialog({"DBF文件(*.dbf)|*.dbf", "untitle", "", ""}, name));
  EXPECT_EQ(name, "kept");
}

// The prompt shows the filter text before '|' and the proposed name in brackets. An empty line
// accepts the proposed name.
TEST(TerminalUI, SaveDialogTakesTheTypedOrTheProposedName) {
  TTerminalRun typed("out/report.dbf\n");
  std::string name;
  ASSERT_TRUE(typed.Service->SaveDialog({"DBF文件(*.dbf)|*.dbf", "untitle", "", ""}, name));
  EXPECT_EQ(name, "out/report.dbf");
  EXPECT_NE(typed.Written().find("Save as (DBF文件(*.dbf)) [untitle]: "), std::string::npos);
  TTerminalRun empty("\n");
  ASSERT_TRUE(empty.Service->SaveDialog({"", "untitle", "", ""}, name));
  EXPECT_EQ(name, "untitle");
}

// A confirmed relative name is resolved against the current directory into a full path. The
// current directory then moves to the file's folder unless ofNoChangeDir is set.
TEST(SaveDialog, ConfirmedDialogGivesAFullPathAndMovesTheCurrentDirectory) {
  TCurrentDirGuard cwd;
  TScratchDir dir;
  std::filesystem::create_directory(dir.File("sub"));
  SetCurrentDir(dir.Path());
  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  ui.QueueSave("sub/report.dbf");  // relative to the current directory
  TSaveDialog dialog;
  dialog.FileName = "untitle";
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.File("sub/report.dbf"));
  EXPECT_EQ(GetCurrentDir(), dir.File("sub"));

  // Cancelled: name and folder stay.
  ui.QueueSaveCancel();
  dialog.FileName = "proposed";
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, "proposed");
  EXPECT_EQ(GetCurrentDir(), dir.File("sub"));

  // ofNoChangeDir keeps the folder; DefaultExt completes a name without one.
  ui.QueueSave(dir.File("other"));
  dialog.Options = ofNoChangeDir;
  dialog.DefaultExt = "txt";
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.File("other.txt"));
  EXPECT_EQ(GetCurrentDir(), dir.File("sub"));
}

// Message boxes use Application->Title as their caption. The hook runs once per ProcessMessages
// only while it is set. ExceptionMessage appends a period unless the text already ends in ASCII
// '.' or '!'; the full-width '！' still gets one.
TEST(Application, MessageBoxHookAndErrorText) {
  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  ui.QueueAnswer(IDOK);
  EXPECT_EQ(Application->MessageBox("text", "", MB_OK), IDOK);
  EXPECT_EQ(ui.Questions()[0].Caption, Application->Title);

  int calls = 0;
  Application->OnProcessMessages = [&] { ++calls; };
  Application->ProcessMessages();
  Application->ProcessMessages();
  Application->OnProcessMessages = nullptr;
  Application->ProcessMessages();
  EXPECT_EQ(calls, 2);

  EXPECT_EQ(TApplication::ExceptionMessage(Exception("Data File not Open")), "Data File not Open.");
  EXPECT_EQ(TApplication::ExceptionMessage(Exception("done.")), "done.");
  EXPECT_EQ(TApplication::ExceptionMessage(Exception("读文件头错误！")), "读文件头错误！.");
  EXPECT_EQ(TApplication::ExceptionMessage(Exception("what?!")), "what?!");
  ui.QueueAnswer(IDOK);
  Application->ShowException(EDatabaseError("bad"));
  EXPECT_EQ(ui.Questions().back().Text, "bad.");
  EXPECT_EQ(ui.Questions().back().Flags, MB_OK | MB_ICONERROR);
}

// An inner scope takes over and hands back to the outer one when it ends. After both scopes end,
// no service is installed.
TEST(Application, ServiceScopesNest) {
  TScriptedUIService outer, inner;
  {
    TUIServiceScope a(outer);
    {
      TUIServiceScope b(inner);
      EXPECT_EQ(&Application->UIService(), &inner);
    }
    EXPECT_EQ(&Application->UIService(), &outer);
  }
  EXPECT_EQ(Application->InstalledUIService(), nullptr);
}

}  // namespace
}  // namespace kv
