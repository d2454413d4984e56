// Process-wide state of the export engine: start-up, the colour resolver,
// the default style, the currency format and the character-reference switch.
#include "export/core/ExportEngine.h"

#include <algorithm>
#include <utility>

#include "export/core/ExportRegistry.h"
#include "export/core/ExportStyleManager.h"
#include "platform/system/SysUtils.h"

namespace kv {

namespace {

struct TEngineState {
  bool Started = false;      // the writers' classes are registered
  bool Initialized = false;  // InitExportEngine has run
  TcxExportColorResolver ColorResolver;
  uint32_t WindowColor = 0;
  uint32_t BtnTextColor = 0;
  uint32_t BtnShadowColor = 0;
  TcxExportCellStyle DefaultStyle;
  std::string CurrencyFormat;
  bool UnicodeRefs = true;
  std::vector<TcxExportProviderUnit> ProviderUnits;  // run at start-up, in order
};

// A function-local static is built on first use, so the state exists whatever order files are
// initialised in.
TEngineState& State() {
  static TEngineState state;
  return state;
}

// An empty resolver falls back to ColorToRGB, so this works before InitExportEngine has run.
uint32_t ApplyResolver(TColor AColor) {
  const TcxExportColorResolver& resolver = State().ColorResolver;
  return resolver ? resolver(AColor) : ColorToRGB(AColor);
}

// Puts every "," and "." of the currency symbol between single quotes so
// that FormatFloat takes them literally.
std::string QuoteCurrencySymbol(const std::string& ASymbol) {
  // Example: a symbol "R.S" becomes "R'.'S"; every other character is kept as it is.
  std::string result;
  for (char c : ASymbol) {
    if (c == ',' || c == '.') {
      result += '\'';
      result += c;
      result += '\'';
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace

void EnsureExportEngine() {
  TEngineState& state = State();
  if (state.Started) return;
  // Started is set before the units run, so a unit that reaches EnsureExportEngine again returns
  // at once instead of rerunning the list.
  state.Started = true;
  for (TcxExportProviderUnit unit : state.ProviderUnits) {
    if (unit) unit();
  }
  // A host that has already called InitExportEngine keeps its own lookup and resolver.
  if (!state.Initialized) InitExportEngine(nullptr, nullptr);
}

void SetExportProviderUnits(std::vector<TcxExportProviderUnit> AUnits) { State().ProviderUnits = std::move(AUnits); }

// ProviderUnits is kept, so the next start-up runs the same registration functions again.
void FinalizeExportEngine() {
  TEngineState& state = State();
  // The flags and resolver are reset before the registries are freed, so they are cleared even
  // when FreeRegistry raises.
  state.Started = false;
  state.Initialized = false;
  state.ColorResolver = nullptr;
  SetExportMessageLookup(nullptr);
  TcxExport::UnregisterAll();
  TcxExportStyleManager::FreeRegistry();
}

void InitExportEngine(TcxExportMessageLookup AMessageLookup, TcxExportColorResolver AColorResolver) {
  TEngineState& state = State();
  SetExportMessageLookup(std::move(AMessageLookup));
  state.ColorResolver = std::move(AColorResolver);
  // The resolver is stored first, so these three system colours go through the new resolver.
  state.WindowColor = ApplyResolver(clWindow);
  state.BtnTextColor = ApplyResolver(clBtnText);
  state.BtnShadowColor = ApplyResolver(clBtnShadow);

  TcxExportCellStyle& style = state.DefaultStyle;
  // Resetting to a default-constructed style first means fields not set below start from their
  // defaults rather than from an earlier initialisation.
  style = TcxExportCellStyle();
  style.AlignText = catCenter;
  style.SetFontName("Tahoma");
  style.FontStyle = 0;
  style.FontColor = state.BtnTextColor;
  style.FontSize = 8;
  style.FontCharset = 0;
  for (TcxExportCellBorder& border : style.CellBorders) {
    border.IsDefault = 0;
    border.Width = 1;
    border.Color = state.BtnShadowColor;
  }
  style.BrushStyle = cbsSolid;
  style.BrushBkColor = state.WindowColor;
  style.BrushFgColor = 0;

  // Reads the format settings as they are now; later changes are seen only at the next
  // InitExportEngine.
  state.CurrencyFormat = BuildCurrencyExportFormat(FormatSettings());
  // Every initialisation turns character references back on, discarding an earlier
  // SetUnicodeRefsEnabled.
  state.UnicodeRefs = true;
  state.Initialized = true;
  TcxExportStyleManager::FreeRegistry();
}

bool ExportEngineInitialized() { return State().Initialized; }

uint32_t ResolveExportColor(TColor AColor) { return ApplyResolver(AColor); }

const TcxExportCellStyle& DefaultExportStyle() {
  // The first read of a setting starts the engine if nothing has yet.
  if (!State().Initialized) EnsureExportEngine();
  return State().DefaultStyle;
}

const std::string& CurrencyExportFormat() {
  if (!State().Initialized) EnsureExportEngine();
  return State().CurrencyFormat;
}

std::string BuildCurrencyExportFormat(const TFormatSettings& ASettings) {
  // Example: CurrencyDecimals 2 gives ",0.00"; a negative count is clamped to 0 and gives ",0.".
  const std::string n = ",0." + std::string(static_cast<size_t>(std::max(ASettings.CurrencyDecimals, 0)), '0');
  const std::string s = QuoteCurrencySymbol(ASettings.CurrencyString);

  // An empty symbol or a form out of range leaves its section empty.
  const char* positiveLayout = PositiveCurrencyLayout(ASettings.CurrencyFormat);
  const char* negativeLayout = NegativeCurrencyLayout(ASettings.NegCurrFormat);
  // Only the positive section needs a symbol; the negative one is still built with an empty
  // symbol, so the result can be ";" followed by a negative section.
  const std::string positive = positiveLayout && !s.empty() ? ApplyCurrencyLayout(positiveLayout, s, n) : "";
  const std::string negative = negativeLayout ? ApplyCurrencyLayout(negativeLayout, s, n) : "";
  return positive + ";" + negative;
}

bool UnicodeRefsEnabled() { return State().UnicodeRefs; }

void SetUnicodeRefsEnabled(bool AValue) { State().UnicodeRefs = AValue; }

// The registry's constructor of providers: the engine starts (and so
// registers the writers' classes) before the class is looked up.
std::shared_ptr<TcxCustomExportProvider> TcxExport::CreateProvider(int AExportKind, const std::string& AFileName) {
  // Starting the engine first ensures the registration functions have run before the class is
  // looked up.
  EnsureExportEngine();
  TcxExportProviderClass c = FindProviderClass(AExportKind);
  return c.Construct(AFileName);
}

}  // namespace kv
