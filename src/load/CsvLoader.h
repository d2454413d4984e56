// Loading a CSV file into an in-memory dataset.
//
// The file is UTF-8 by default, or GBK or GB18030 when the caller says so; a
// leading UTF-8 byte-order mark marks a UTF-8 file whatever the caller says
// and is skipped.  The file is read to its end, so a pipe, a FIFO or a file
// whose size the system does not report (/proc) reads whole; the name "-"
// reads standard input.  Values are separated by commas, and the first row
// names the columns.  A value in double
// quotes may hold commas, line breaks and doubled quotes ("").  Lines that are
// completely empty are skipped.  An empty value is a null.  Field types come
// from the values (see ColumnProfile.h): integers, numbers, dates
// (yyyy-mm-dd), date-times, true/false, otherwise text sized to its longest
// value; integers written with leading zeros ("007") stay text.  An empty
// header cell names its column "Column<n>".
//
// Failures raise EDatabaseError naming the file and the line: a file that
// cannot be read, no header row, a header naming a column twice, a row with
// more or fewer values than the header, a quote that is not closed, bytes
// that are not text of the file's encoding, a NUL character.
//
// The work grows linearly with the size of the file, also with the number of
// columns.
#pragma once

#include <string>

#include "load/LoadProgress.h"
#include "platform/data/MemDataSet.h"
#include "platform/system/CodePage.h"

namespace kv {

// Replaces the field definitions and records of ADataSet (which must be
// closed) with the rows of the file, and opens it on the first row.
// AProgress, when given, is told the number of rows read (LoadProgress.h).
// ACodePage: CP_UTF8, 936 (GBK) or 54936 (GB18030).
void LoadCsvFile(const std::string& AFileName, TMemDataSet& ADataSet, const TLoadProgress& AProgress = {},
                 int ACodePage = CP_UTF8);

// The same from CSV text already in memory; AName names it in messages.
void LoadCsvText(const std::string& AText, const std::string& AName, TMemDataSet& ADataSet,
                 const TLoadProgress& AProgress = {});

}  // namespace kv
