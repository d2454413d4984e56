// The scripted UI service: queued answers and the record of questions.
#include "platform/ui/ScriptedUI.h"

#include "platform/ui/Controls.h"

namespace kv {

bool TScriptedUIService::FileDialog(TUIQuestionKind AKind, std::deque<std::optional<std::string>>& AQueue,
                                    const TSaveDialogRequest& ARequest, std::string& AFileName) {
  // The question is recorded before an answer is sought, with IDCANCEL already set. If no answer
  // can be found and the call throws, the record still shows the dialog as cancelled.
  FQuestions.push_back(
      TUIQuestion{AKind, ARequest.FileName, ARequest.Title, 0, ARequest.Filter, IDCANCEL, std::string()});
  const bool save = AKind == TUIQuestionKind::SaveDialog;
  bool confirmed;
  // A queued answer takes precedence over the fallback. A queued nullopt cancels the dialog and
  // leaves AFileName untouched.
  if (!AQueue.empty()) {
    std::optional<std::string> answer = AQueue.front();
    AQueue.pop_front();
    confirmed = answer.has_value();
    if (confirmed) AFileName = *answer;
  } else if (FFallback) {
    confirmed = save ? FFallback->SaveDialog(ARequest, AFileName) : FFallback->OpenDialog(ARequest, AFileName);
  } else {
    throw EUIScriptError(std::string("no answer queued for the ") + (save ? "save" : "open") + " dialog (" +
                         ARequest.Filter + ")");
  }
  FQuestions.back().Answer = confirmed ? IDOK : IDCANCEL;
  if (confirmed) FQuestions.back().Chosen = AFileName;
  return confirmed;
}

bool TScriptedUIService::SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog(TUIQuestionKind::SaveDialog, FSaves, ARequest, AFileName);
}

bool TScriptedUIService::OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) {
  return FileDialog(TUIQuestionKind::OpenDialog, FOpens, ARequest, AFileName);
}

int TScriptedUIService::ShowModal(TForm& AForm) {
  // The entry is pushed with mrNone. If the script throws, the exception reaches the caller and
  // the entry keeps mrNone as its answer.
  FQuestions.push_back(
      TUIQuestion{TUIQuestionKind::Form, std::string(), AForm.Caption, 0, std::string(), mrNone, std::string()});
  const size_t at = FQuestions.size() - 1;
  int result;
  if (!FForms.empty()) {
    // The script is moved out and popped before it runs. A form that the script itself opens
    // therefore takes the next queued script, not this one.
    TFormScript script = std::move(FForms.front());
    FForms.pop_front();
    script(AForm);
    result = AForm.ModalResult == mrNone ? mrCancel : AForm.ModalResult;
  } else if (FFallback) {
    result = FFallback->ShowModal(AForm);
  } else {
    throw EUIScriptError("no script queued for the form \"" + AForm.Caption + "\"");
  }
  // The script may have asked questions of its own: the form's entry stays
  // where the form was shown.
  FQuestions[at].Answer = result;
  return result;
}

int TScriptedUIService::MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  // Each message box is recorded with its text, caption and flags, even when the call then throws
  // for lack of an answer.
  FQuestions.push_back(
      TUIQuestion{TUIQuestionKind::MessageBox, AText, ACaption, AFlags, std::string(), 0, std::string()});
  int answer;
  if (!FAnswers.empty()) {
    answer = FAnswers.front();
    FAnswers.pop_front();
  } else if (FFallback) {
    answer = FFallback->MessageBox(AText, ACaption, AFlags);
  } else {
    throw EUIScriptError("no answer queued for the message box \"" + AText + "\"");
  }
  FQuestions.back().Answer = answer;
  return answer;
}

void TScriptedUIService::ShowMessage(const std::string& AText) {
  // A plain message consumes no queue and never throws. It is recorded as answered with IDOK, and
  // without a fallback nothing is shown.
  FQuestions.push_back(
      TUIQuestion{TUIQuestionKind::ShowMessage, AText, std::string(), MB_OK, std::string(), IDOK, std::string()});
  if (FFallback) FFallback->ShowMessage(AText);
}

}  // namespace kv
