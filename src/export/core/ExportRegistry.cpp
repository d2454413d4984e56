// The process-wide list of provider classes.  Creating a provider starts
// the engine first, so TcxExport::CreateProvider lives with the engine
// (ExportEngine.cpp), the layer that starts the writers and fills this list.
#include "export/core/ExportRegistry.h"

#include "export/core/ExportMessages.h"

namespace kv {

namespace {

std::vector<TcxExportProviderClass>& Registry() {
  static std::vector<TcxExportProviderClass> registry;
  return registry;
}

}  // namespace

bool TcxExport::RegisterProvider(const TcxExportProviderClass& AClass) {
  if (!AClass.Assigned()) return false;
  for (const TcxExportProviderClass& c : Registry()) {
    if (c.ExportKind() == AClass.ExportKind()) return false;
    if (c.Type == AClass.Type && c.Type != std::type_index(typeid(void))) return false;
  }
  Registry().push_back(AClass);
  return true;
}

TcxExportProviderClass TcxExport::FindProviderClass(int AExportKind) {
  for (const TcxExportProviderClass& c : Registry()) {
    if (c.ExportKind() == AExportKind) return c;
  }
  RaiseExportError(scxUnsupportedExport, AExportKind);
}

std::vector<TcxExportProviderClass> TcxExport::RegisteredProviders() { return Registry(); }

void TcxExport::UnregisterAll() { Registry().clear(); }

}  // namespace kv
