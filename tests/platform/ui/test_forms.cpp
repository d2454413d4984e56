// Forms and their controls shown modally: tab order, closing, the open
// dialog, the scripted service's form scripts and the terminal's text form.
#include <gtest/gtest.h>
#include <stdio.h>

#include "platform/ui/Controls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/ScriptedUI.h"
#include "platform/ui/TerminalUI.h"
#include "support/TestFiles.h"

namespace kv {
namespace {

// A small form: a labelled edit with a "##" button, a second edit, OK and
// Cancel; the OK handler fails while the first edit says "fail".
struct TTestForm : TForm {
  TTestForm() {
    Caption = "测试窗体";
    auto label = new TLabel(this);
    label->Caption = "文件：";
    label->Left = 8;
    label->Top = 27;
    Path = new TEdit(this);
    Path->Name = "Path";
    Path->Left = 107, Path->Top = 23, Path->Width = 120, Path->TabOrder = 1;
    Pick = new TSpeedButton(this);
    Pick->Caption = "##";
    Pick->Left = 230, Pick->Top = 22;
    Pick->OnClick = [this] { Path->Text = "picked"; };
    Other = new TEdit(this);
    Other->Name = "Other";
    Other->Left = 107, Other->Top = 56, Other->Width = 60, Other->TabOrder = 2;
    Ok = new TButton(this);
    Ok->Caption = "确定";
    Ok->Left = 100, Ok->Top = 97, Ok->TabOrder = 0;
    Ok->OnClick = [this] {
      ++Presses;
      if (Path->Text == "fail") throw EDatabaseError("no such table: x");
      ModalResult = mrOk;
    };
    Cancel = new TButton(this);
    Cancel->Caption = "取消";
    Cancel->Left = 180, Cancel->Top = 97, Cancel->TabOrder = 3;
    Cancel->OnClick = [this] { Close(); };
  }
  TEdit* Path;
  TSpeedButton* Pick;
  TEdit* Other;
  TButton* Ok;
  TButton* Cancel;
  int Presses = 0;
};

TEST(Form, TabOrderAndModalResults) {
  TTestForm form;
  std::vector<TControl*> order = form.TabOrderList();
  EXPECT_EQ(order, (std::vector<TControl*>{form.Ok, form.Path, form.Other, form.Cancel, form.Pick}));
  EXPECT_EQ(form.Path->ParentForm(), &form);

  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  ui.QueueForm([](TForm& AForm) { static_cast<TTestForm&>(AForm).Ok->Click(); });
  ui.QueueForm([](TForm& AForm) { static_cast<TTestForm&>(AForm).Cancel->Click(); });
  ui.QueueForm([](TForm&) {});  // left open: closed as by the close box
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(form.ShowModal(), mrCancel);
  ASSERT_EQ(ui.Questions().size(), 3u);
  EXPECT_EQ(ui.Questions()[0].Kind, TUIQuestionKind::Form);
  EXPECT_EQ(ui.Questions()[0].Caption, "测试窗体");
  EXPECT_EQ(ui.Questions()[0].Answer, mrOk);
  // Without a script the scripted service refuses to guess.
  EXPECT_THROW(form.ShowModal(), EUIScriptError);
}

TEST(OpenDialog, CompletesTheDefaultExtensionAndCanBeCancelled) {
  testing::TCurrentDirGuard cwd;
  testing::TScratchDir dir;
  TScriptedUIService ui;
  TUIServiceScope scope(ui);
  TOpenDialog dialog;
  dialog.Filter = "*.mdb|*.mdb";
  dialog.DefaultExt = "*.mdb";
  ui.QueueOpen(dir.File("shop"));
  ui.QueueOpen(dir.File("shop.db"));
  ui.QueueOpenCancel();
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.File("shop.mdb"));
  EXPECT_EQ(GetCurrentDir(), dir.Path());
  ASSERT_TRUE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.File("shop.db"));
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(dialog.FileName, dir.File("shop.db"));
  EXPECT_EQ(ui.Questions()[0].Kind, TUIQuestionKind::OpenDialog);
  EXPECT_EQ(ui.Questions()[0].Filter, "*.mdb|*.mdb");
}

// Runs the form on a terminal service reading AInput; returns the result and
// the terminal's output.
int RunOnTerminal(TForm& AForm, const std::string& AInput, std::string& AOutput, bool AInteractive = true) {
  char* buffer = nullptr;
  size_t size = 0;
  FILE* out = open_memstream(&buffer, &size);
  FILE* in = AInteractive ? fmemopen(const_cast<char*>(AInput.data()), AInput.size(), "r") : nullptr;
  int result;
  {
    TTerminalUIService terminal(in, out);
    TUIServiceScope scope(terminal);
    result = AForm.ShowModal();
  }
  if (in) fclose(in);
  fclose(out);
  AOutput.assign(buffer, size);
  free(buffer);
  return result;
}

TEST(TerminalForm, DrawsTheLayoutEditsFieldsAndPressesButtons) {
  TTestForm form;
  std::string output;
  EXPECT_EQ(RunOnTerminal(form, "1\n/tmp/a.db\n2\norders\nok\n", output), mrOk);
  EXPECT_EQ(form.Path->Text, "/tmp/a.db");
  EXPECT_EQ(form.Other->Text, "orders");
  // The first drawing: caption, the label, numbered edits and buttons on
  // their lines, then what can be typed.
  const std::string first =
      "== 测试窗体 ==\n"
      " 文件：          1[                  ] [##]\n"
      "                 2[        ]\n"
      "                [确定]        [取消]\n"
      "1-2: edit a field; press: 确定 (ok) 取消 (cancel) ##\n";
  EXPECT_EQ(output.substr(0, output.find("> ")), first);
  EXPECT_NE(output.find("文件： []: "), std::string::npos) << output;
}

TEST(TerminalForm, TheHashButtonErrorsAndTheEndOfInput) {
  TTestForm form;
  std::string output;
  // "##" runs its handler; an empty line keeps a text; an error of a handler
  // is shown and the form stays; the end of the input cancels.
  EXPECT_EQ(RunOnTerminal(form, "##\n1\n\n取消\n", output), mrCancel);
  EXPECT_EQ(form.Path->Text, "picked");

  form.Path->Text = "fail";
  EXPECT_EQ(RunOnTerminal(form, "确定\n\n确定\nok\n", output), mrCancel);
  EXPECT_EQ(form.Presses, 2);
  EXPECT_NE(output.find("no such table: x."), std::string::npos) << output;

  // Nobody to answer: drawn, then closed.
  EXPECT_EQ(RunOnTerminal(form, "", output, false), mrCancel);
  EXPECT_NE(output.find("cancelled (no terminal to answer)"), std::string::npos);
  EXPECT_EQ(form.Presses, 2);
}

}  // namespace
}  // namespace kv
