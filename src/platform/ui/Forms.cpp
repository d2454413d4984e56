// The application object.
#include "platform/ui/Forms.h"

#include "platform/system/Exceptions.h"
#include "platform/ui/TerminalUI.h"

namespace kv {

namespace {
// The one application object has internal linkage, so other files reach it only through the
// Application pointer.
TApplication GApplication;
}  // namespace

TApplication* const Application = &GApplication;

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

int TApplication::MessageBox(const std::string& AText, const std::string& ACaption, int AFlags) {
  // An empty caption falls back to Title, so passing "" shows the application's title as the
  // caption.
  return UIService().MessageBox(AText, ACaption.empty() ? Title : ACaption, AFlags);
}

void TApplication::ProcessMessages() {
  if (OnProcessMessages) OnProcessMessages();
}

TUIService& TApplication::UIService() {
  // An installed service takes precedence. The terminal default is made once, on first need, and
  // is kept for the object's life, even while another service is installed.
  if (FUIService) return *FUIService;
  if (!FDefaultService) FDefaultService = std::make_unique<TTerminalUIService>();
  return *FDefaultService;
}

std::string TApplication::ExceptionMessage(const std::exception& AError) {
  const auto* e = dynamic_cast<const Exception*>(&AError);
  std::string text = e ? e->Message() : AError.what();
  // A period is added only when the last byte sorts above '.'. For example, "Disk full" becomes
  // "Disk full.", while "Done!" stays as it is because '!' is below '.'.
  if (!text.empty() && static_cast<unsigned char>(text.back()) > '.') text.push_back('.');
  return text;
}

void TApplication::ShowException(const std::exception& AError) {
  UIService().MessageBox(ExceptionMessage(AError), Title, MB_OK | MB_ICONERROR);
}

void ShowMessage(const std::string& AText) { Application->UIService().ShowMessage(AText); }

// The previously installed service is saved (nullptr when the default was in use), so nested
// scopes restore in reverse order.
TUIServiceScope::TUIServiceScope(TUIService& AService) : FPrevious(Application->InstalledUIService()) {
  Application->SetUIService(&AService);
}

TUIServiceScope::~TUIServiceScope() { Application->SetUIService(FPrevious); }

}  // namespace kv
