// The factory behind the "create automation object" step of the word
// processor service.
#include "platform/office/WordProcessor.h"

#include "platform/office/OfficeWordProcessor.h"

namespace kv {

namespace {

// The installed factory is a function-local static, so it exists on first use from any caller; an
// empty std::function here stands for the default office factory.
TWordProcessorFactory& InstalledFactory() {
  static TWordProcessorFactory factory;
  return factory;
}

}  // namespace

std::unique_ptr<IWordProcessor> CreateWordProcessor() {
  const TWordProcessorFactory& factory = InstalledFactory();
  // An empty installed factory falls back to CreateOfficeWordProcessor with default options; a
  // factory that returns null gets the same EOleSysError as a failed creation.
  std::unique_ptr<IWordProcessor> result = factory ? factory() : CreateOfficeWordProcessor();
  if (!result) throw EOleSysError(std::string("cannot create the automation object ") + WordProcessorClassName);
  return result;
}

TWordProcessorFactory SetWordProcessorFactory(TWordProcessorFactory AFactory) {
  // The old factory is moved out before AFactory replaces it, so the caller gets it back to
  // reinstall.
  TWordProcessorFactory previous = std::move(InstalledFactory());
  InstalledFactory() = std::move(AFactory);
  return previous;
}

#ifndef KV_HAVE_UNO
// Without the office runtime, creation only works through an installed factory.
bool OfficeWordProcessorAvailable() { return false; }

std::unique_ptr<IWordProcessor> CreateOfficeWordProcessor(const TOfficeWordOptions&) {
  throw EOleSysError(std::string("Invalid class string: ") + WordProcessorClassName +
                     " (this build has no office support)");
}
#endif

}  // namespace kv
