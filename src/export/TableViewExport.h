// The table view exporter, `TcxGridTableViewExport`.
//
// It lays a table view out as a rectangle of cells in two passes.
//
// The layout pass (`LayOut`) walks the view and creates export items:
// rectangles in pixels of a virtual sheet (x from the left edge of the first
// data column, y down from the top of the header), each with a text or value
// and a registered style.  Every item adds its edges to the column and row
// scales.  In order: the column headers (which also give the cell templates:
// where each column's cell sits inside one record), every exported record
// (group rows with their indents and expand cells, data rows, master rows
// with a placeholder for the expanded detail, preview lines, group footers),
// the view footer, and the merging of equal neighbouring cells.
//
// The cell pass (`WriteCells`) maps every item to a cell area of the arranged
// scales and writes it to the provider, merged when it covers several cells:
// the base style everywhere first, then the items in creation order (later
// items overwrite earlier ones where they overlap: the fill of a row comes
// before its cells).  A detail placeholder is filled by exporting the detail
// view into a provider of its own, nested in the cell through the provider's
// cell cache; providers without one (the workbook) export no details.
//
// A big view has an item per cell; to keep that cheap, the data cells of a
// record in columns without cell merging share one item and keep only their
// style indexes (a sequence shared by the records that use the same
// styles); they are written exactly as their own
// items would be.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/GridCustomExport.h"
#include "gridpack/TableView.h"
#include "platform/system/LargeMemory.h"

namespace kv {

class TcxGridTableViewInfo;
class TcxGridGroupRow;
class TcxDataSummaryItem;
class TcxDataSummaryItems;
class TcxDataGroupSummaryItems;

// A reference to one of the grid objects an export item stands for.
struct TcxExportObjectRef {
  // okRowCells: the data cells of one record kept in the exporter's row
  // cell list from position Offset (see TcxGridTableViewExport).
  enum TKind : uint8_t { okNone, okRecord, okColumn, okSummaryItem, okBand, okOffset, okRowCells };
  TKind Kind = okNone;
  union {
    const void* Object = nullptr;
    intptr_t Offset;  // okOffset: an integer (the banded exporter's band offsets)
  };

  static TcxExportObjectRef Record(TcxCustomGridRecord* ARecord) { return Make(okRecord, ARecord); }
  static TcxExportObjectRef Column(TcxGridColumn* AColumn) { return Make(okColumn, AColumn); }
  static TcxExportObjectRef SummaryItem(TcxDataSummaryItem* AItem) { return Make(okSummaryItem, AItem); }
  static TcxExportObjectRef Band(const void* ABand) { return Make(okBand, ABand); }
  static TcxExportObjectRef Integer(intptr_t AValue, TKind AKind = okOffset) {
    TcxExportObjectRef ref;
    ref.Kind = AKind;
    ref.Offset = AValue;
    return ref;
  }

  bool Assigned() const { return Kind != okNone; }
  // The object when it is of that kind; nullptr otherwise.
  TcxCustomGridRecord* AsRecord() const { return Kind == okRecord ? Cast<TcxCustomGridRecord>() : nullptr; }
  TcxGridColumn* AsColumn() const { return Kind == okColumn ? Cast<TcxGridColumn>() : nullptr; }
  TcxDataSummaryItem* AsSummaryItem() const { return Kind == okSummaryItem ? Cast<TcxDataSummaryItem>() : nullptr; }
  const void* AsBand() const { return Kind == okBand ? Object : nullptr; }
  intptr_t AsInteger() const { return Kind == okOffset || Kind == okRowCells ? Offset : 0; }

 private:
  static TcxExportObjectRef Make(TKind AKind, const void* AObject) {
    TcxExportObjectRef ref;
    ref.Kind = AObject ? AKind : okNone;
    ref.Object = AObject;
    return ref;
  }
  template <class T>
  T* Cast() const {
    return static_cast<T*>(const_cast<void*>(Object));
  }
};

// One item of the layout: a rectangle of the sheet and what it shows.
//
// A big export holds an item per cell, so the item is kept small: the two
// object references are a pointer and a kind each, and the text and native
// value, which only header, group, preview and summary items have, live in
// a block of their own.
class TcxExportVisualItem {
 public:
  TRect CellBounds;
  int32_t CellStyleIndex = -1;
  // Writes nothing (hidden header, merged-away cell, detail placeholder).
  bool IsHidden = false;
  // A background area: its cells get the style and an outline, no value.
  bool IsFill = false;
  // Merged into the cell above it.
  bool IsMerged = false;

  // Data cells: the record; a detail placeholder: the master row; templates
  // and header items: the column.
  TcxExportObjectRef SourceObject() const { return Ref(FSourceKind, FSource); }
  void SetSourceObject(TcxExportObjectRef AValue) { Store(AValue, FSourceKind, FSource); }
  // Data cells: the column; summary cells with a native value: the summary
  // item; otherwise none.
  TcxExportObjectRef ValueObject() const { return Ref(FValueKind, FValue); }
  void SetValueObject(TcxExportObjectRef AValue) { Store(AValue, FValueKind, FValue); }
  // The text written for text items ("" when none).
  const std::string& Text() const;
  void SetText(std::string AText);
  // The native value of a summary cell (null when none was set).
  const Variant& CellValue() const;
  void SetCellValue(const Variant& AValue);
  // A fill whose part from this y down is covered whole by fills that come
  // after it (a band's area under its child bands): that part is not
  // written, only its outline styles are registered.  INT32_MAX: none.
  int32_t CoveredFrom() const;
  void SetCoveredFrom(int32_t AValue);

 private:
  struct TExtra {
    std::string Text;
    Variant CellValue = Variant::Null();
    int32_t CoveredFrom = INT32_MAX;
  };
  static TcxExportObjectRef Ref(uint8_t AKind, const void* AObject) {
    TcxExportObjectRef ref;
    ref.Kind = static_cast<TcxExportObjectRef::TKind>(AKind);
    ref.Object = AObject;
    return ref;
  }
  static void Store(const TcxExportObjectRef& AValue, uint8_t& AKind, const void*& AObject) {
    AKind = AValue.Kind;
    AObject = AValue.Object;
  }
  TExtra& Extra();

  uint8_t FSourceKind = TcxExportObjectRef::okNone;
  uint8_t FValueKind = TcxExportObjectRef::okNone;
  const void* FSource = nullptr;
  const void* FValue = nullptr;
  std::unique_ptr<TExtra> FExtra;
};

// The owning list of export items: items in creation order, kept in blocks
// so that they never move and a big layout needs no reallocation.  The
// first SmallBlocks blocks hold SmallBlockSize items each and come from the
// heap (a small view, a detail view, stays cheap); the blocks after them
// hold LargeBlockSize items each and are mapped on their own (LargeMemory.h),
// so that a block freed while the export goes on returns its memory to the
// system at once.
class TcxExportItemList {
 public:
  static constexpr size_t SmallBlockSize = 4096;
  static constexpr size_t SmallBlocks = 16;
  static constexpr size_t LargeBlockSize = 65536;
  TcxExportItemList() = default;
  ~TcxExportItemList() { clear(); }
  TcxExportItemList(const TcxExportItemList&) = delete;
  TcxExportItemList& operator=(const TcxExportItemList&) = delete;

  size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  TcxExportVisualItem& operator[](size_t AIndex) {
    const TPlace place = PlaceOf(AIndex);
    return FBlocks[place.Block].Items[place.Offset];
  }
  const TcxExportVisualItem& operator[](size_t AIndex) const {
    const TPlace place = PlaceOf(AIndex);
    return FBlocks[place.Block].Items[place.Offset];
  }
  TcxExportVisualItem& emplace_back();
  // Frees the blocks that hold only items before AIndex: a pass that is done
  // with them gives their memory back while it goes on (those items must not
  // be reached again).
  void ReleaseBefore(size_t AIndex);
  void clear();

  template <class TItem, class TList>
  class TIterator {
   public:
    TIterator(TList* AList, size_t AIndex) : FList(AList), FIndex(AIndex) {}
    TItem& operator*() const { return (*FList)[FIndex]; }
    TItem* operator->() const { return &(*FList)[FIndex]; }
    TIterator& operator++() {
      ++FIndex;
      return *this;
    }
    bool operator!=(const TIterator& AOther) const { return FIndex != AOther.FIndex; }

   private:
    TList* FList;
    size_t FIndex;
  };
  using iterator = TIterator<TcxExportVisualItem, TcxExportItemList>;
  using const_iterator = TIterator<const TcxExportVisualItem, const TcxExportItemList>;
  iterator begin() { return {this, 0}; }
  iterator end() { return {this, FCount}; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, FCount}; }

 private:
  struct TPlace {
    size_t Block, Offset;
  };
  static constexpr size_t SmallItems = SmallBlockSize * SmallBlocks;
  static TPlace PlaceOf(size_t AIndex) {
    if (AIndex < SmallItems) return {AIndex / SmallBlockSize, AIndex % SmallBlockSize};
    const size_t rest = AIndex - SmallItems;
    return {SmallBlocks + rest / LargeBlockSize, rest % LargeBlockSize};
  }
  static size_t BlockCapacity(size_t ABlock) { return ABlock < SmallBlocks ? SmallBlockSize : LargeBlockSize; }
  // Items of a block; Used of them are constructed.
  struct TBlock {
    TcxExportVisualItem* Items = nullptr;
    size_t Used = 0;
  };
  static void FreeBlock(TBlock& ABlock, size_t ACapacity) noexcept;

  std::vector<TBlock> FBlocks;
  size_t FCount = 0;
  size_t FReleased = 0;  // blocks before this one are freed
};

// One summary cell of a group row laid out along the columns.
class TcxExportGroupSummaryItem {
 public:
  TRect SummaryBounds;
  // The column the summary belongs to; nullptr for a summary without a
  // visible column and for the caption cell.
  TcxGridColumn* SummaryColumn = nullptr;
  int SummaryIndex = -1;
  TcxDataSummaryItem* SourceItem = nullptr;
  std::string SummaryText;
  Variant SummaryValue = Variant::Null();
  TcxViewParams SummaryParams;
};

class TcxGridTableViewExport : public TcxGridCustomExport {
 public:
  using TcxGridCustomExport::TcxGridCustomExport;
  ~TcxGridTableViewExport() override;

  static TcxGridExportClass Class();

  // What the layout made (for inspection after LayOut, before WriteCells,
  // which frees the items it has written).
  const TcxExportItemList& ExportItems() const { return FExportItems; }

 protected:
  // --- Overrides of the base ---------------------------------------------
  // The base's, then one line per record and the lists made afresh.
  void BeforeBuild() override;
  // Header, records, footer (from x 0), then cell merging.
  void LayOut() override;
  // The base's cells, then every item in creation order.
  void WriteCells() override;
  // The base's (grid mode back on), then the lists freed.
  void AfterBuild() override;

  // A record-list provider gets the records as a list (WriteRecordList) of
  // these fields: the grouping columns the view does not show, then the
  // visible columns in header order.
  bool WritesRecordList() const override { return true; }
  std::vector<TcxCustomGridTableItem*> RecordListItems() const override;

  // --- Steps ---------------------------------------------------------------
  // Indent, preview and cells of a data row.
  virtual void ExportDataRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  // The view footer (AIsFooter) or one group footer.
  virtual void ExportSummaryRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord, int AIndentCount, int ALevel,
                                const TcxDataSummaryItems* ASummaryItems, const std::vector<Variant>& AValues,
                                bool AIsFooter);
  virtual void ExportGroupRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  // The indent cells left of a row, one per group level, the innermost
  // being the expand button when AWithExpandCell; returns the indent width.
  // ALevel -1: the levels of the record.
  virtual int ExportIndent(int ATop, int AHeight, TcxCustomGridRecord* ARecord, bool AWithExpandCell, int ALevel);
  // A master row and, when it is expanded and the provider has a cell cache,
  // the placeholder of its detail.
  virtual void ExportMasterRow(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  virtual void ExportGroupFooter(int& ATop, int& ALeft, int ALevel, int AIndentCount, TcxCustomGridRecord* ARecord);
  // Every group footer that follows a record.
  virtual void ExportGroupFooters(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  virtual void ExportPreview(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  // Appends an item, feeding the scales with the edges of its rectangle
  // (an empty rectangle feeds nothing).
  virtual TcxExportVisualItem* CreateExportItem(const TRect& ABounds);
  virtual void ExportRecords(int& ATop, int& ALeft);
  virtual void ExportFooter(int& ATop, int& ALeft);
  // Header cells and cell templates; the record height.
  virtual void ExportHeader(int& ATop, int& ALeft);
  // Exports the detail view of a placeholder into this provider's cell cache.
  virtual void ExportDetail(TcxExportVisualItem& AItem);
  // Moves a header cell from its screen position to the sheet.
  virtual int HeaderOffset(TcxGridColumn* AColumn);
  // Whether group rows lay their summaries out along the columns.
  virtual bool AlignsGroupSummaries();
  // Style parameters of a template's cell in a data row (templates that are
  // not columns).
  virtual void GetTemplateParams(TcxCustomGridRecord* ARecord, TcxExportVisualItem& ATemplate, TcxViewParams& AParams);
  // Whether a group footer follows ARecord at loop position ALevel; on true
  // ALevel becomes the level of the group whose footer it is.
  virtual bool HasGroupFooter(TcxCustomGridRecord* ARecord, int& ALevel);
  // Merges equal neighbouring cells of the columns with cell merging.
  virtual void MergeColumnCells();

  // --- Helpers -------------------------------------------------------------
  TcxExportVisualItem* AddDataItem(const TRect& ABounds, int AStyleIndex, TcxCustomGridRecord* ASource,
                                   TcxGridColumn* AValueObject);
  TcxExportVisualItem* AddTextItem(const TRect& ABounds, const std::string& AText, bool AIsFill, TColor ABorderColor,
                                   TcxBorderSides ABorderSides, TAlignment AAlignment, const TcxViewParams& AParams);
  TcxExportVisualItem* AddItem(const TRect& ABounds, const std::string& AText, bool AIsFill, int AStyleIndex);
  TcxExportVisualItem* AddTemplate(const TRect& ABounds, TcxExportObjectRef ASource, TcxExportObjectRef AValueObject);
  // The template moved down by ATop, its left and right edges raised to at
  // least ALeft.
  static TRect TemplateRect(const TcxExportVisualItem& ATemplate, int ATop, int ALeft);
  void ExportRowCells(int& ATop, int& ALeft, TcxCustomGridRecord* ARecord);
  TcxExportCellStyle ExpandButtonStyle(TcxBorderSides ASides) const;
  int PreviewHeight(TcxCustomGridRecord* ARecord);
  // AHeight, checked before a row of that height is placed at ATop: rows
  // end above kMaxExportTop (so every sum of positions stays in range), or
  // the export is refused with scxExportTooHigh.
  static int CheckedRowHeight(int ATop, int64_t AHeight);
  static constexpr int64_t kMaxExportTop = int64_t{1} << 30;
  bool HasPreview() const;
  bool MultiSummaries(bool AIsFooter) const;
  TRect SummaryCellRect(int ATemplateIndex, int ALine, bool AIsFooter, const TRect& AFooterRect) const;
  static int FooterSummaryCount(const TcxDataSummaryItems* AItems);
  static int MaxSummariesPerColumn(const TcxDataSummaryItems* AItems);
  // Group row summaries along the columns (into FGroupSummaryCells).
  void AddGroupSummaryCell(TcxGridGroupRow* ARow, const TRect& ARowRect, const TcxViewParams& ARowParams,
                           const TcxDataSummaryItems& AItems, const std::vector<Variant>& AValues, int AIndex);
  void ArrangeGroupSummaries(TcxGridGroupRow* ARow, const TRect& ARowRect, const TcxViewParams& ARowParams,
                             const TcxDataGroupSummaryItems& AItems);
  TRect ColumnSpan(const TRect& ABounds, TcxGridColumn* AColumn) const;
  bool TryMergeCells(TcxExportVisualItem& AFirst, TcxExportVisualItem& ANext);

  TcxGridTableView* TableView() const { return static_cast<TcxGridTableView*>(FView); }
  TcxGridTableViewInfo* TableViewInfo();
  // The grid lines' colour and sides by OptionsView.
  TColor GridLineColor() const;
  TcxBorderSides GridLineSides() const;
  // The template of a column; nullptr when it has none.
  const TcxExportVisualItem* ColumnTemplate(TcxGridColumn* AColumn) const;
  // The column's place among the view's visible columns (-1: not shown),
  // looked up in a table made once per build.
  int VisibleIndexOf(const TcxGridColumn* AColumn) const;
  // The style index of a data cell (AIsFill: of a template's fill, without
  // sides), registering the style only when the parameters differ from the
  // last ones seen for the template.
  int DataCellStyle(size_t ATemplateIndex, const TcxViewParams& AParams, TAlignment AAlignment, bool AIsFill = false);

  // Fields.
  std::vector<std::unique_ptr<TcxExportGroupSummaryItem>> FGroupSummaryCells;
  int FDataRowHeight = 0;
  int FLineCount = 1;
  int FDataWidth = 0;
  std::deque<TcxExportVisualItem> FCellTemplates;
  TcxExportItemList FExportItems;

 private:
  // Feeds a scale with a coordinate unless it was fed the same one lately
  // (arranging removes duplicates anyway; this keeps the scales short).
  struct TBoundaryFilter {
    int32_t Recent[64];
    bool Used[64] = {};
    void Add(TcxExportScale& AScale, int32_t AValue);
  };
  TBoundaryFilter FColumnFilter, FRowFilter;
  void FeedScales(const TRect& ABounds);

  // The data cells of a record are the one kind of item a big export has by
  // the million.  Those of columns without cell merging are not made items
  // of their own: the record gets one item (okRowCells) that stands for all
  // of them, in template order at the place of its first cell, and refers to
  // the style indexes of its cells, a sequence in FRowCellStyles; the cell
  // pass writes them from the templates exactly as it would write their
  // items.  Cells of merging columns stay items, since merging changes them
  // one by one.  Records mostly repeat the styles of records before them
  // (the same few content styles, odd and even rows), so each distinct
  // sequence is kept once and records share it: a million records cost no
  // more than their items.
  TLargeVector<int32_t> FRowCellStyles;   // the distinct sequences, one after the other
  std::vector<int32_t> FRowStyleScratch;  // the sequence of the record being laid out
  // Hash of a sequence -> where it starts in FRowCellStyles.
  std::unordered_multimap<uint64_t, size_t> FRowStyleSequences;
  size_t FLastRowStyles = SIZE_MAX;  // the sequence the last record used
  // Where the sequence of FRowStyleScratch starts in FRowCellStyles (added
  // when new).
  size_t InternRowCellStyles();
  std::vector<size_t> FRowCellTemplates;  // templates whose cells go to FRowCellStyles
  // Per template: its cells are items of their own, row cells, or (a fill
  // template that the column templates cover whole) not written at all.
  enum : uint8_t { kOwnItem, kRowCell, kCoveredFill };
  std::vector<uint8_t> FIsRowCellTemplate;
  bool FRowCellTemplatesKnown = false;
  void FindRowCellTemplates();
  void WriteRowCells(const TcxExportVisualItem& AItem, const TcxCellArea& AWhole);

  // The row outline of a grouped view, for a provider that folds rows
  // (IcxRowOutlineTarget): from each y down to the next entry's, the rows
  // are that deep in the grouping.  Kept only when the provider asks for it.
  struct TOutlineStep {
    int32_t Top;
    int32_t Level;
  };
  std::vector<TOutlineStep> FOutlineSteps;
  bool FOutlineWanted = false;
  void NoteOutlineLevel(int ATop, int ALevel);
  // Hands the provider the depth of every row inside a group.
  void WriteRowOutline();

  struct TDataStyleCache {
    bool Valid = false;
    TColor Color = 0, TextColor = 0;
    TFont Font;
    TBitmap* Bitmap = nullptr;
    TAlignment Alignment = taLeftJustify;
    int StyleIndex = -1;
  };
  std::vector<TDataStyleCache> FDataStyles;
  // The last preview height computed, for the record it was computed for.
  TcxCustomGridRecord* FPreviewRecord = nullptr;
  int FPreviewHeight = 0;
  // Lookup tables made when first asked: the first template of each column
  // (made again after templates were added) and the visible columns' places.
  mutable std::unordered_map<const TcxGridColumn*, const TcxExportVisualItem*> FColumnTemplates;
  mutable size_t FColumnTemplatesSeen = 0;
  mutable std::unordered_map<const TcxCustomGridTableItem*, int> FVisibleIndexes;
  mutable bool FVisibleIndexesKnown = false;
};

}  // namespace kv
