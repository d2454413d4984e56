// How the workbook writers (.xls and .xlsx) read a cell value of any kind:
// one switch from a variant's type to the cell kinds a workbook holds, so
// both writers store the same value the same way.
//
// The writer is any class with the workbook cell operations used below:
// PutInteger, PutDouble, PutCurrency (1/10000 units), PutDateTime (days),
// PutWideText, PutBoolean and PutValueText (an 8-bit text value).
#pragma once

#include "platform/system/Variant.h"

namespace kv {

template <class TWorkbookWriter>
void PutWorkbookValue(TWorkbookWriter& AWriter, int ACol, int ARow, const Variant& AValue) {
  switch (AValue.VarType()) {
    case varSmallint:
    case varInteger:
    case varShortInt:
    case varByte:
    case varWord:
      AWriter.PutInteger(ACol, ARow, static_cast<int>(AValue.RawInt()));
      break;
    case varLongWord:  // above the 32-bit signed range: the value as it is
    case varSingle:
    case varDouble:
    case varInt64:
      AWriter.PutDouble(ACol, ARow, AValue.AsDouble());
      break;
    case varCurrency:
      AWriter.PutCurrency(ACol, ARow, AValue.RawInt());
      break;
    case varDate:
    case varSQLTimeStamp:
      AWriter.PutDateTime(ACol, ARow, AValue.AsDateTime());
      break;
    case varOleStr:
      AWriter.PutWideText(ACol, ARow, AValue.RawWide());
      break;
    case varBoolean:
      AWriter.PutBoolean(ACol, ARow, AValue.AsBoolean());
      break;
    case varString:
      AWriter.PutValueText(ACol, ARow, AValue.RawText());
      break;
    case varFMTBcd:
      // A decimal that fits the currency type keeps its four decimals exactly.
      if (AValue.BcdFitsCurrency())
        PutWorkbookValue(AWriter, ACol, ARow, Variant::Currency(AValue.AsCurrency()));
      else
        PutWorkbookValue(AWriter, ACol, ARow, Variant(AValue.AsDouble()));
      break;
    default:  // null, empty and kinds a workbook cell cannot hold stay empty
      break;
  }
}

}  // namespace kv
