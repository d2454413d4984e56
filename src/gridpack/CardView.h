// Card views and their rows.
//
// A `TcxGridCardView` shows every record as a card: a framed rectangle
// holding one line per card row, each with a caption and the record's value.
// Cards run down and then across (`LayoutDirection` ldHorizontal) or across
// and then down (ldVertical), with separator strips between the columns (or
// rows) of cards.  Inside a card the rows lie in layers: with `RowLayout`
// rlHorizontal a layer is a line of rows side by side, with rlVertical a
// column of rows one above the other.  A row's place is given by its
// `Position`: its column and its line in the card (CardViewRowLayout.h
// turns them into layers).
//
// Rows are data rows (a caption and a value), caption rows (a title line,
// shown in the CaptionRow style) or category rows (a heading; the rows that
// name it as their category row are indented under it and, when row
// expanding is allowed, hidden while it is collapsed).  The view's style
// slots add card border, caption row, category row, separators and row
// captions to those of every table-kind view.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "gridpack/CustomTableView.h"

namespace kv {

class TcxGridCardView;
class TcxGridCardViewRow;
class TcxGridCardViewViewInfo;
class TcxGridCardViewRowLayoutController;

enum TcxGridCardViewRowKind { rkData, rkCaption, rkCategory };
enum TcxGridCardViewLayoutDirection { ldHorizontal, ldVertical };
enum TcxGridCardViewRowLayout { rlHorizontal, rlVertical };

// Row style slots: content (0, from the item), caption, caption row,
// category row.
class TcxGridCardViewRowStyles : public TcxCustomGridTableItemStyles {
 public:
  enum : int { isCaption = isCustomItemLast + 1, isCaptionRow, isCategoryRow, isRowLast = isCategoryRow };
  explicit TcxGridCardViewRowStyles(TcxGridCardViewRow* ARow);

  TcxStyle* Caption() const { return GetStyle(isCaption); }
  void SetCaption(TcxStyle* AStyle) { SetValues(isCaption, AStyle); }
  TcxStyle* CaptionRow() const { return GetStyle(isCaptionRow); }
  void SetCaptionRow(TcxStyle* AStyle) { SetValues(isCaptionRow, AStyle); }
  TcxStyle* CategoryRow() const { return GetStyle(isCategoryRow); }
  void SetCategoryRow(TcxStyle* AStyle) { SetValues(isCategoryRow, AStyle); }
};

struct TcxGridCardViewRowOptions {
  bool ShowCaption = true;
  bool ShowData = true;
  // A category row may be collapsed (when the view allows row expanding).
  bool Expanding = true;
};

// Where a row sits in the card: its column and its line (from 0), the lines
// it takes and its width (0: automatic).
class TcxGridCardViewRowPosition {
 public:
  int ColIndex() const { return FColIndex; }
  void SetColIndex(int AValue) { FColIndex = AValue < 0 ? 0 : AValue; }
  int RowIndex() const { return FRowIndex; }
  void SetRowIndex(int AValue) { FRowIndex = AValue < 0 ? 0 : AValue; }
  int LineCount() const { return FLineCount; }
  void SetLineCount(int AValue) { FLineCount = AValue < 1 ? 1 : AValue; }
  int Width() const { return FWidth; }
  void SetWidth(int AValue) { FWidth = AValue < 0 ? 0 : AValue; }

 private:
  int FColIndex = 0;
  int FRowIndex = 0;
  int FLineCount = 1;
  int FWidth = 0;
};

class TcxGridCardViewRow : public TcxCustomGridTableItem {
 public:
  ~TcxGridCardViewRow() override;

  TcxGridCardView* GridView() const;
  TcxGridCardViewRowStyles* Styles() const override;

  TcxGridCardViewRowKind Kind = rkData;
  TcxGridCardViewRowOptions Options;
  TcxGridCardViewRowPosition Position;
  TAlignment CaptionAlignmentHorz = taLeftJustify;

  // The category row this row belongs to: a category row of the same view
  // (nullptr: none, also when the row set is no longer a category row).
  TcxGridCardViewRow* CategoryRow() const;
  // Sets the category row; nullptr, this row itself or a row of another
  // view make the row belong to none.
  void SetCategoryRow(TcxGridCardViewRow* ARow);
  // Whether a category row shows its rows (true unless collapsed).
  bool Expanded() const { return FExpanded; }
  void SetExpanded(bool AValue) { FExpanded = AValue; }
  // A category row whose Options.Expanding is on in a view whose
  // OptionsCustomize.RowExpanding is on.
  bool HasExpandButton() const;

  void Assign(const TcxCustomGridTableItem& ASource) override;

 protected:
  // Rows are made by their view (TcxGridCardView::CreateRow).
  explicit TcxGridCardViewRow(TcxGridCardView* AGridView);

 private:
  friend class TcxGridCardView;
  TcxGridCardViewRow* FCategoryRow = nullptr;
  bool FExpanded = true;
};

struct TcxGridCardViewOptionsView {
  // Space around every card.
  int CardIndent = 7;
  int CardWidth = 200;
  // Cards share the client width: as many as fit at CardWidth, widened to fill it.
  bool CardAutoWidth = false;
  int CardBorderWidth = 3;
  // The strips between columns (ldHorizontal) or rows (ldVertical) of cards.
  int SeparatorWidth = 2;
  TColor SeparatorColor = clBtnShadow;
  // The width of row captions; 0 fits them to their texts.
  int CaptionWidth = 0;
  // Put after the caption of a row that shows data; empty: nothing.
  std::string CaptionSeparator = ":";
  // The indent of the rows of a category.
  int CategoryIndent = 17;
  // The strip above a category row that begins a layer.
  int CategorySeparatorWidth = 2;
  // The strips between layers of rows (0: none).
  int LayerSeparatorWidth = 0;
};

struct TcxGridCardViewOptionsCustomize {
  // Category rows may be collapsed.
  bool RowExpanding = true;
};

// The style slots of card views.
class TcxGridCardViewStyles : public TcxCustomGridTableViewStyles {
 public:
  enum : int {
    vsCaptionRow = vsCustomTableLast + 1,  // 9
    vsCardBorder,                          // 10
    vsCategoryRow,                         // 11
    vsCategorySeparator,                   // 12
    vsLayerSeparator,                      // 13
    vsRowCaption,                          // 14
    vsCardLast = vsRowCaption,
  };
  explicit TcxGridCardViewStyles(TcxGridCardView* AView);
  TcxGridCardView* GridView() const;

  TcxStyle* CaptionRow() const { return GetStyle(vsCaptionRow); }
  TcxStyle* CardBorder() const { return GetStyle(vsCardBorder); }
  TcxStyle* CategoryRow() const { return GetStyle(vsCategoryRow); }
  TcxStyle* CategorySeparator() const { return GetStyle(vsCategorySeparator); }
  TcxStyle* LayerSeparator() const { return GetStyle(vsLayerSeparator); }
  TcxStyle* RowCaption() const { return GetStyle(vsRowCaption); }

  // Card border and caption and category rows: button face and button
  // text; separators: button shadow; row captions as content.
  void GetDefaultViewParams(int AIndex, TcxViewParams& AParams) const override;
  // The caption, caption-row and category-row slots go through the chains
  // below with AItem as the row.
  void GetViewParams(int AIndex, TcxCustomGridRecord* ARecord, TcxCustomGridTableItem* AItem,
                     TcxViewParams& AParams) const override;
  // A row's caption: the row's Caption slot, the view's RowCaption.
  void GetCaptionParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow, TcxViewParams& AParams) const;
  // A caption row: the row's CaptionRow slot, the view's CaptionRow.
  void GetCaptionRowParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow, TcxViewParams& AParams) const;
  // A category row: the row's CategoryRow slot, the view's CategoryRow.
  void GetCategoryRowParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow, TcxViewParams& AParams) const;
  // What a row's caption is painted with: a caption row's CaptionRow
  // chain, a category row's CategoryRow chain, else the caption chain.
  void GetRowCaptionPartParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow, TcxViewParams& AParams) const;
  // What a row's value is painted with: a caption row's CaptionRow chain, a
  // category row's CategoryRow chain, else the content chain of the row.
  void GetRowDataPartParams(TcxCustomGridRecord* ARecord, TcxGridCardViewRow* ARow, TcxViewParams& AParams) const;
};

class TcxGridCardView : public TcxCustomGridTableView {
 public:
  explicit TcxGridCardView(TComponent* AOwner = nullptr);
  ~TcxGridCardView() override;

  int RowCount() const { return ItemCount(); }
  // The row at an index of the collection (list-index error when out of range).
  TcxGridCardViewRow* Rows(int AIndex) const;
  // Adds a row of the view's row class at the end, on a line of its own
  // below the rows there are (RowIndex = its index).
  TcxGridCardViewRow* CreateRow();
  void DeleteRow(int AIndex) { DeleteItem(AIndex); }
  void ClearRows() { ClearItems(); }

  TcxGridCardViewOptionsView OptionsView;
  TcxGridCardViewOptionsCustomize OptionsCustomize;
  TcxGridCardViewLayoutDirection LayoutDirection = ldHorizontal;
  TcxGridCardViewRowLayout RowLayout = rlHorizontal;

  TcxGridCardViewStyles* Styles() const override { return FStyles.get(); }
  // The layers of the rows (CardViewRowLayout.h).
  TcxGridCardViewRowLayoutController* RowLayoutController() const { return FRowLayoutController.get(); }
  // The layout object of the view (CardViewInfo.h).
  TcxGridCardViewViewInfo* ViewInfo() const;
  std::unique_ptr<TcxCustomGridTableViewInfo> CreateViewInfo() const override;

  void Assign(const TcxCustomGridTableView& ASource) override;

 protected:
  TcxGridCardView(TComponent* AOwner, std::unique_ptr<TcxCustomDataController> ADataController);
  // The row class of this view.
  virtual std::unique_ptr<TcxGridCardViewRow> NewRow();
  std::unique_ptr<TcxCustomGridTableItem> NewItem() override;
  std::unique_ptr<TcxCustomGridView> NewInstance() const override;
  // Rows that belong to a freed category row belong to none.
  void ItemRemoving(TcxCustomGridTableItem* AItem) override;

 private:
  std::unique_ptr<TcxGridCardViewStyles> FStyles;
  std::unique_ptr<TcxGridCardViewRowLayoutController> FRowLayoutController;
};

}  // namespace kv
