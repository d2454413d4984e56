// Editor properties: alignments and display texts of the editor kinds.
#include "gridpack/EditProperties.h"

#include <cmath>

#include "gridpack/ValueTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/system/Exceptions.h"
#include "platform/system/SysUtils.h"

namespace kv {

namespace {

// The value's text; "" for null and empty values and for values without one.
std::string PlainText(const Variant& AValue) {
  // The empty check comes first, so a null never reaches AsString. Any other value whose
  // conversion throws an EVariantError also gives "", so callers of PlainText never see that
  // exception.
  if (AValue.IsEmptyOrNull()) return std::string();
  try {
    return AValue.AsString();
  } catch (const EVariantError&) {
    return std::string();
  }
}

// Runs AFormat on the value as a number, or falls back to its plain text
// when it is not one.
template <class F>
std::string NumberText(const Variant& AValue, F AFormat) {
  // A value that is not a number falls back to its plain text rather than being hidden, so a text
  // like "abc" still shows. AFormat runs outside the try, after the conversion has worked, so an
  // error thrown by the formatter itself passes on to the caller.
  if (AValue.IsEmptyOrNull()) return std::string();
  double number;
  try {
    number = AValue.AsDouble();
  } catch (const EVariantError&) {
    return PlainText(AValue);
  }
  return AFormat(number);
}

// This is the date-time form of NumberText. AsDateTime may throw either EVariantError or
// EConvertError, and both fall back to the value's plain text.
template <class F>
std::string DateText(const Variant& AValue, F AFormat) {
  if (AValue.IsEmptyOrNull()) return std::string();
  TDateTime value;
  try {
    value = AValue.AsDateTime();
  } catch (const EVariantError&) {
    return PlainText(AValue);
  } catch (const EConvertError&) {
    return PlainText(AValue);
  }
  return AFormat(value);
}

// Copy-constructs a new object of T. Each Clone override passes its own *this, so the clone keeps
// the caller's class and every field: formats, kinds and check-box values.
template <class T>
std::unique_ptr<TcxCustomEditProperties> CloneOf(const T& AThis) {
  return std::make_unique<T>(AThis);
}

}  // namespace

// --- Base ------------------------------------------------------------------------

TcxEditValueSource TcxCustomEditProperties::GetEditValueSource(bool) const { return evsValue; }

// The base, text and mask editors show the value's plain text. AFullText is ignored.
std::string TcxCustomEditProperties::GetDisplayText(const Variant& AValue, bool) const { return PlainText(AValue); }

// Of the classes shown, only TcxImageProperties overrides this comparison.
bool TcxCustomEditProperties::IsValueEqual(const Variant& A, const Variant& B) const { return VarEquals(A, B); }

// --- Text and mask ------------------------------------------------------------------

std::unique_ptr<TcxCustomEditProperties> TcxTextEditProperties::Clone() const { return CloneOf(*this); }

// Text and mask editors report evsText whatever AEditFocused is, so the grid shows the record's
// own display text instead of GetDisplayText. The mask editor inherits this override.
TcxEditValueSource TcxTextEditProperties::GetEditValueSource(bool) const { return evsText; }

std::unique_ptr<TcxCustomEditProperties> TcxMaskEditProperties::Clone() const { return CloneOf(*this); }

// --- Numbers ------------------------------------------------------------------------

std::unique_ptr<TcxCustomEditProperties> TcxCalcEditProperties::Clone() const { return CloneOf(*this); }

std::string TcxCalcEditProperties::GetDisplayText(const Variant& AValue, bool) const {
  return NumberText(AValue, [this](double AValue) {
    if (!DisplayFormat.empty()) return FormatFloat(DisplayFormat, AValue);
    // Precision is clamped to 1..18 significant digits: 0 becomes 1, 25 becomes 18, and the
    // default 15 stays 15. A set DisplayFormat takes precedence over Precision.
    return FloatToStrGeneral(AValue, Precision < 1 ? 1 : (Precision > 18 ? 18 : Precision));
  });
}

std::unique_ptr<TcxCustomEditProperties> TcxCurrencyEditProperties::Clone() const { return CloneOf(*this); }

std::string TcxCurrencyEditProperties::GetDisplayText(const Variant& AValue, bool) const {
  return NumberText(AValue, [this](double AValue) {
    // Without a DisplayFormat, the process's currency settings are read at each call, so a change
    // to them shows on the next paint.
    return DisplayFormat.empty() ? CurrencyFormatText(AValue) : FormatFloat(DisplayFormat, AValue);
  });
}

std::unique_ptr<TcxCustomEditProperties> TcxSpinEditProperties::Clone() const { return CloneOf(*this); }

std::string TcxSpinEditProperties::GetDisplayText(const Variant& AValue, bool) const {
  return NumberText(AValue, [this](double AValue) {
    if (!DisplayFormat.empty()) return FormatFloat(DisplayFormat, AValue);
    if (ValueType == vtFloat) return FloatToStr(AValue);
    // vtInt rounds with std::round, which rounds halves away from zero: 2.5 shows "3" and -2.5
    // shows "-3". vtFloat keeps the fraction.
    return IntToStr(static_cast<int64_t>(std::round(AValue)));
  });
}

// --- Dates and times ------------------------------------------------------------------

std::unique_ptr<TcxCustomEditProperties> TcxDateEditProperties::Clone() const { return CloneOf(*this); }

std::string TcxDateEditProperties::GetDisplayText(const Variant& AValue, bool) const {
  return DateText(AValue, [this](TDateTime AValue) {
    if (!DisplayFormat.empty()) return FormatDateTime(DisplayFormat, AValue);
    // Kind is consulted only when DisplayFormat is empty. ckDateTime adds the time part, and any
    // other kind shows the date alone.
    return Kind == ckDateTime ? DateTimeToStr(AValue) : DateToStr(AValue);
  });
}

std::unique_ptr<TcxCustomEditProperties> TcxTimeEditProperties::Clone() const { return CloneOf(*this); }

std::string TcxTimeEditProperties::GetDisplayText(const Variant& AValue, bool) const {
  return DateText(AValue, [this](TDateTime AValue) {
    // Any TimeFormat other than tfHour and tfHourMin, including the default tfHourMinSec, gives
    // "hh:nn:ss". The date part of the value is never shown.
    const char* format = TimeFormat == tfHour ? "hh" : (TimeFormat == tfHourMin ? "hh:nn" : "hh:nn:ss");
    return FormatDateTime(format, AValue);
  });
}

// --- Pictures -----------------------------------------------------------------------

std::unique_ptr<TGraphic> NewBitmapGraphic() { return std::make_unique<TBitmap>(); }

std::unique_ptr<TcxCustomEditProperties> TcxImageProperties::Clone() const { return CloneOf(*this); }

std::string TcxImageProperties::GetDisplayText(const Variant&, bool) const { return std::string(); }

bool TcxImageProperties::IsValueEqual(const Variant& A, const Variant& B) const {
  // Null and empty count as one value: two of them are equal, and one of them against a picture is
  // not. Otherwise the picture bytes are compared as plain text.
  if (A.IsEmptyOrNull() || B.IsEmptyOrNull()) return A.IsEmptyOrNull() && B.IsEmptyOrNull();
  return PlainText(A) == PlainText(B);
}

TGraphicClass TcxImageProperties::GetGraphicClass(const Variant& AValue) const {
  if (AValue.IsEmptyOrNull()) return nullptr;
  std::string bytes = PlainText(AValue);
  // The empty-bytes check comes before GraphicClass, so a value without bytes gives nullptr even
  // when a class is set. Without a class, only the "BM" start of a bitmap is recognised.
  if (bytes.empty()) return nullptr;
  if (GraphicClass) return GraphicClass;
  if (bytes.size() >= 2 && bytes[0] == 'B' && bytes[1] == 'M') return &NewBitmapGraphic;
  return nullptr;
}

std::unique_ptr<TGraphic> TcxImageProperties::LoadPicture(const Variant& AValue) const {
  TGraphicClass kind = GetGraphicClass(AValue);
  if (!kind) return nullptr;
  // The kind's factory makes an empty picture that LoadFromBytes fills. On either caught load
  // error the unique_ptr frees the half-made picture and nullptr is returned.
  std::unique_ptr<TGraphic> picture = kind();
  try {
    picture->LoadFromBytes(PlainText(AValue));
  } catch (const EInvalidGraphic&) {
    return nullptr;
  } catch (const EStreamError&) {
    return nullptr;
  }
  return picture;
}

// --- Check boxes ------------------------------------------------------------------------

std::unique_ptr<TcxCustomEditProperties> TcxCheckBoxProperties::Clone() const { return CloneOf(*this); }

std::string TcxCheckBoxProperties::GetDisplayText(const Variant& AValue, bool) const {
  // A null or empty value shows DisplayGrayed, as does any value equal to neither ValueChecked nor
  // ValueUnchecked.
  if (AValue.IsEmptyOrNull()) return DisplayGrayed;
  // ValueChecked is tested first, so if both values are set equal, the checked text wins.
  if (VarEquals(AValue, ValueChecked)) return DisplayChecked;
  if (VarEquals(AValue, ValueUnchecked)) return DisplayUnchecked;
  return DisplayGrayed;
}

// --- Currency format ----------------------------------------------------------------------

std::string CurrencyFormatText(double AValue) {
  const TFormatSettings& settings = FormatSettings();
  // CurrencyDecimals is clamped to 0..18. With 2 decimals the format is ",0.00", so 1234.5 becomes
  // "1,234.50" before the layout adds the symbol.
  int decimals = settings.CurrencyDecimals < 0 ? 0 : (settings.CurrencyDecimals > 18 ? 18 : settings.CurrencyDecimals);
  std::string format = decimals > 0 ? ",0." + std::string(static_cast<size_t>(decimals), '0') : ",0";
  // The number is formatted without its sign, and the negative layout supplies it. For example,
  // -0.001 with 2 decimals formats as "0.00", which holds only "0,." characters, so it takes the
  // positive layout.
  std::string number = FormatFloat(format, std::fabs(AValue));
  const std::string& s = settings.CurrencyString;
  // A value that rounds to zero is shown without a sign.
  bool negative = AValue < 0 && number.find_first_not_of("0,.") != std::string::npos;
  // A form out of range shows as the default form (positive 0, negative 2).
  if (!negative) {
    const char* layout = PositiveCurrencyLayout(settings.CurrencyFormat);
    return ApplyCurrencyLayout(layout ? layout : PositiveCurrencyLayout(0), s, number);
  }
  const char* layout = NegativeCurrencyLayout(settings.NegCurrFormat);
  return ApplyCurrencyLayout(layout ? layout : NegativeCurrencyLayout(2), s, number);
}

const std::string* EditDisplayFormat(const TcxCustomEditProperties* AProperties) {
  // Dispatches to OwnDisplayFormat, so a null AProperties, and any editor that does not override
  // it, give nullptr. A non-null result points into the properties object and is valid only while
  // that object lives.
  return AProperties ? AProperties->OwnDisplayFormat() : nullptr;
}

}  // namespace kv
