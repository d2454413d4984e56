// Value types of grid items and the comparison of values.
#include "gridpack/ValueTypes.h"

#include <cmath>

#include "platform/system/Collation.h"

namespace kv {

// Several field types share one value type; any field type not listed gets the variant value type.
const TcxValueType* ValueTypeOfFieldType(TFieldType AType) {
  switch (AType) {
    case ftString:
    case ftFixedChar:
    case ftGuid:
      return TcxStringValueType::Instance();
    case ftWideString:
      return TcxWideStringValueType::Instance();
    case ftSmallint:
      return TcxSmallintValueType::Instance();
    case ftInteger:
    case ftAutoInc:
      return TcxIntegerValueType::Instance();
    case ftWord:
      return TcxWordValueType::Instance();
    case ftLargeint:
      return TcxLargeIntValueType::Instance();
    case ftBoolean:
      return TcxBooleanValueType::Instance();
    case ftFloat:
      return TcxFloatValueType::Instance();
    case ftCurrency:
    // BCD fields share the currency type, while FMTBcd fields have their own.
    case ftBCD:
      return TcxCurrencyValueType::Instance();
    case ftFMTBcd:
      return TcxFMTBcdValueType::Instance();
    case ftDate:
    case ftTime:
    // Dates, times and date-times share one type; timestamps have a separate one.
    case ftDateTime:
      return TcxDateTimeValueType::Instance();
    case ftTimeStamp:
      return TcxSQLTimeStampValueType::Instance();
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftMemo:
    case ftGraphic:
    case ftFmtMemo:
    case ftTypedBinary:
      return TcxBLOBValueType::Instance();
    default:
      return TcxVariantValueType::Instance();
  }
}

namespace {

// 0: null or empty, 1: a number, 2: a text.
int Category(const Variant& AValue) {
  if (AValue.IsEmptyOrNull()) return 0;
  return AValue.IsTextKind() ? 2 : 1;
}

// Booleans count as whole values, so against an integer they compare by their raw integer.
bool IsWholeKind(const Variant& AValue) { return AValue.IsIntegerKind() || AValue.VarType() == varBoolean; }

}  // namespace

// Booleans, dates and texts fall to the default and are not numeric.
bool VarIsNumeric(const Variant& AValue) {
  switch (AValue.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varFMTBcd:
      return true;
    default:
      return false;
  }
}

int VarCompare(const Variant& A, const Variant& B) {
  int ca = Category(A), cb = Category(B);
  // Values of different categories order by category alone, so null or empty comes first and any
  // number precedes any text.
  if (ca != cb) return ca < cb ? -1 : 1;
  if (ca == 0) return 0;
  if (ca == 2) return AnsiCompareStr(A.AsString(), B.AsString());
  // Two whole values compare as 64-bit integers, keeping exact order beyond the 2^53 range where
  // doubles lose precision.
  if (IsWholeKind(A) && IsWholeKind(B)) {
    int64_t a = A.RawInt(), b = B.RawInt();
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  // Two currencies compare by their raw integers as well; a currency against a float goes through
  // doubles below.
  if (A.VarType() == varCurrency && B.VarType() == varCurrency) {
    int64_t a = A.RawInt(), b = B.RawInt();
    return a < b ? -1 : (a == b ? 0 : 1);
  }
  auto number = [](const Variant& V) {
    // A Boolean becomes 1.0 when its raw integer is nonzero, else 0.0.
    return V.VarType() == varBoolean ? static_cast<double>(V.RawInt() != 0) : V.AsDouble();
  };
  double a = number(A), b = number(B);
  // A NaN sorts below every number and equals another NaN, so sorting sees a consistent order.
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) == std::isnan(b) ? 0 : (std::isnan(a) ? -1 : 1);
  return a < b ? -1 : (a == b ? 0 : 1);
}

}  // namespace kv
