// The text writer: the cell rectangle as plain text, one line per row.
//
// `TcxTXTExportProvider` (export kind 4) writes every row as one line ended
// by CR LF (the last line too).  Each cell is written as the cell prefix, its
// text and the cell suffix; then, between cells, the separator.  Without a
// separator every cell is padded with two spaces plus as many as its column's
// text width exceeds the cell's text, so that columns line up.  Widths count
// bytes of the text in the system code page, the code page the file is
// written in; the prefix and suffix do not count.  No styles, no pictures:
// a picture cell, a cell holding nested content and a cell without a value
// are written as empty texts.  Cell texts are written as they are (line
// breaks, tabs and separators inside them are not escaped).
//
// The three format texts come through `IcxTextFormat::PutFormatText`: the
// first call gives the separator, the second the prefix, the third the
// suffix; later calls are counted and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "export/core/ExportProvider.h"
#include "writers/textfamily/HtmlXmlTxtProvider.h"

namespace kv {

class TcxTXTExportProvider : public TcxCustomExportProviderSupportedCellInternalChache, public IcxTextFormat {
 public:
  explicit TcxTXTExportProvider(const std::string& AFileName);

  static int ExportKind() { return cxExportToText; }
  bool AcceptsGraphics() override { return false; }

  // IcxTextFormat.
  void PutFormatText(const std::string& AText) override;

  // Writes every row as one line into AStream (see the top of this file).
  void OutputCells(TStream& AStream) override;

  const std::string& CellSeparator() const { return FCellSeparator; }
  const std::string& CellPrefix() const { return FCellPrefix; }
  const std::string& CellSuffix() const { return FCellSuffix; }
  int FormatTextCount() const { return FFormatTextCount; }

 protected:
  // Writes the lines under a temporary name and puts the file in place of
  // the old one once complete (ReplacingFiles.h); the old file is locked
  // meanwhile.  Stream errors (EFCreateError, EWriteError) pass through, and
  // then nothing is replaced.
  void DoFinish() override;

 private:
  // Computes FTextWidths: per column the widest cell text, with the text of
  // a cell merged over several columns shared evenly among them.
  void ComputeTextWidths(int ACodePage);
  // Length in bytes of the cell's text in code page ACodePage.
  size_t CellTextLength(int ACol, int ARow, int ACodePage) const;
  // Appends the cell's text in code page ACodePage to AOut.
  void AppendCellText(int ACol, int ARow, int ACodePage, std::string& AOut) const;

  std::string FCellPrefix;
  int FFormatTextCount = 0;
  std::string FCellSuffix;
  std::string FCellSeparator;
  std::vector<int32_t> FTextWidths;  // only while OutputCells runs
};

// Registers TcxTXTExportProvider with TcxExport (export kind 4).
void RegisterTXTExportProvider();

}  // namespace kv
