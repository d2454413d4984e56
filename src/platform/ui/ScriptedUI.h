// The scripted UI service: answers queued in advance, every question recorded.
//
// Tests and batch runs queue the answers of the save and open dialogs, of
// the message boxes and of modal forms (separate queues, each used in order).
// A form's answer is a script that works the form's controls as a user
// would (types into edits, presses buttons); errors of the handlers it runs
// pass on to the caller, and a form the script leaves open is closed with
// mrCancel, as by its close box.  Every question is
// recorded with its texts and flags, answered or not.  A question without a
// queued answer goes to the fallback service when one is given; without one
// it raises EUIScriptError, so a test notices an unexpected question.
// Plain messages need no answer; they are recorded and passed on to the
// fallback.
#pragma once

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/Exceptions.h"
#include "platform/ui/UIService.h"

namespace kv {

KV_DECLARE_EXCEPTION(EUIScriptError, Exception);

enum class TUIQuestionKind { SaveDialog, MessageBox, ShowMessage, OpenDialog, Form };

struct TUIQuestion {
  TUIQuestionKind Kind;
  std::string Text;     // message text; the proposed file name of a dialog
  std::string Caption;  // message caption; the title of a dialog; a form's caption
  int Flags = 0;        // message box flags
  std::string Filter;   // dialog filter
  int Answer = 0;       // the button pressed; for dialogs IDOK or IDCANCEL; a form's modal result
  std::string Chosen;   // the file name a confirmed dialog gave
};

class TScriptedUIService : public TUIService {
 public:
  explicit TScriptedUIService(TUIService* AFallback = nullptr) : FFallback(AFallback) {}

  // The next save dialog is confirmed with this file name.
  void QueueSave(const std::string& AFileName) { FSaves.emplace_back(AFileName); }
  // The next save dialog is cancelled.
  void QueueSaveCancel() { FSaves.emplace_back(std::nullopt); }
  // The next message box is answered with this button.
  void QueueAnswer(int AButton) { FAnswers.push_back(AButton); }
  // The next open dialog is confirmed with this file name, or cancelled.
  void QueueOpen(const std::string& AFileName) { FOpens.emplace_back(AFileName); }
  void QueueOpenCancel() { FOpens.emplace_back(std::nullopt); }
  // The next modal form is worked by this script.
  using TFormScript = std::function<void(TForm& AForm)>;
  void QueueForm(TFormScript AScript) { FForms.push_back(std::move(AScript)); }

  const std::vector<TUIQuestion>& Questions() const { return FQuestions; }
  // Queued answers not used yet.
  size_t PendingSaves() const { return FSaves.size(); }
  size_t PendingAnswers() const { return FAnswers.size(); }
  size_t PendingOpens() const { return FOpens.size(); }
  size_t PendingForms() const { return FForms.size(); }

  bool SaveDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  int MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) override;
  void ShowMessage(const std::string& AText) override;
  bool OpenDialog(const TSaveDialogRequest& ARequest, std::string& AFileName) override;
  int ShowModal(TForm& AForm) override;

 private:
  bool FileDialog(TUIQuestionKind AKind, std::deque<std::optional<std::string>>& AQueue,
                  const TSaveDialogRequest& ARequest, std::string& AFileName);

  TUIService* FFallback;
  std::deque<std::optional<std::string>> FSaves;
  std::deque<std::optional<std::string>> FOpens;
  std::deque<int> FAnswers;
  std::deque<TFormScript> FForms;
  std::vector<TUIQuestion> FQuestions;
};

}  // namespace kv
