// Applying a card layout to a card view: options, view styles, and the rows
// with their kinds, places, categories, editors and styles.
#include "layout/LayoutParts.h"
#include "gridpack/CardView.h"
#include "gridpack/DBTableView.h"
#include "platform/DB.h"

namespace kv::app {

namespace {

// Numbers rows from 1 in messages, as the parser numbers them.
std::string RowPlace(size_t AIndex) { return "row " + std::to_string(AIndex + 1) + ": "; }

// Only options the layout gives are set. Direction, row layout and row expanding live outside
// OptionsView.
void ApplyCardOptions(const TLayoutCardOptions& AOptions, TcxGridCardView& AView) {
  TcxGridCardViewOptionsView& v = AView.OptionsView;
  if (AOptions.LayoutDirection) AView.LayoutDirection = *AOptions.LayoutDirection;
  if (AOptions.RowLayout) AView.RowLayout = *AOptions.RowLayout;
  if (AOptions.CardWidth) v.CardWidth = *AOptions.CardWidth;
  if (AOptions.CardAutoWidth) v.CardAutoWidth = *AOptions.CardAutoWidth;
  if (AOptions.CardIndent) v.CardIndent = *AOptions.CardIndent;
  if (AOptions.CardBorderWidth) v.CardBorderWidth = *AOptions.CardBorderWidth;
  if (AOptions.SeparatorWidth) v.SeparatorWidth = *AOptions.SeparatorWidth;
  if (AOptions.SeparatorColor) v.SeparatorColor = *AOptions.SeparatorColor;
  if (AOptions.CaptionWidth) v.CaptionWidth = *AOptions.CaptionWidth;
  if (AOptions.CaptionSeparator) v.CaptionSeparator = *AOptions.CaptionSeparator;
  if (AOptions.CategoryIndent) v.CategoryIndent = *AOptions.CategoryIndent;
  if (AOptions.CategorySeparatorWidth) v.CategorySeparatorWidth = *AOptions.CategorySeparatorWidth;
  if (AOptions.LayerSeparatorWidth) v.LayerSeparatorWidth = *AOptions.LayerSeparatorWidth;
  if (AOptions.RowExpanding) AView.OptionsCustomize.RowExpanding = *AOptions.RowExpanding;
}

void ApplyCardViewStyles(const TLayout& ALayout, const TLayoutContext& AContext, TcxGridCardView& AView) {
  static const std::pair<const char*, int> slots[] = {
      {"background", TcxGridCardViewStyles::vsBackground},
      {"content", TcxGridCardViewStyles::vsContent},
      {"contentEven", TcxGridCardViewStyles::vsContentEven},
      {"contentOdd", TcxGridCardViewStyles::vsContentOdd},
      {"cardBorder", TcxGridCardViewStyles::vsCardBorder},
      {"captionRow", TcxGridCardViewStyles::vsCaptionRow},
      {"categoryRow", TcxGridCardViewStyles::vsCategoryRow},
      {"categorySeparator", TcxGridCardViewStyles::vsCategorySeparator},
      {"layerSeparator", TcxGridCardViewStyles::vsLayerSeparator},
      {"rowCaption", TcxGridCardViewStyles::vsRowCaption},
  };
  // Keys with no matching slot are skipped. The parser refuses table and band slots in a card
  // layout.
  for (const auto& [key, name] : ALayout.ViewStyles)
    for (const auto& [slot, index] : slots)
      if (key == slot) AView.Styles()->SetValues(index, AContext.Style(name));
}

void ApplyRowStyles(const TLayoutCardRow& ALayoutRow, const TLayoutContext& AContext, TcxGridCardViewRow& ARow) {
  // The style names were checked against "styles" by the parser.
  for (const auto& [key, name] : ALayoutRow.Styles) {
    TcxStyle* style = AContext.Style(name);
    if (key == "content") ARow.Styles()->SetContent(style);
    if (key == "caption") ARow.Styles()->SetCaption(style);
    if (key == "captionRow") ARow.Styles()->SetCaptionRow(style);
    if (key == "categoryRow") ARow.Styles()->SetCategoryRow(style);
  }
}

// The layout's rows, or one data row per field when it names none.
std::vector<TLayoutCardRow> RowsOf(const TLayout& ALayout, const TDataSet& ADataSet) {
  // A "rows" key, even one with an empty list, replaces the default rows.
  if (ALayout.HasRows) return ALayout.Rows;
  std::vector<TLayoutCardRow> rows;
  for (int i = 0; i < ADataSet.FieldCount(); ++i) {
    TLayoutCardRow row;
    row.Field = row.Name = ADataSet.Fields(i)->FieldName;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace

void ApplyCardLayout(const TLayout& ALayout, const std::string& AName, TcxGridCardView& AView, const TDataSet& ADataSet,
                     TComponent& AStyleOwner, const std::string& APlace) {
  TLayoutContext context{AName, APlace, {}};
  MakeStyles(ALayout, AStyleOwner, context);
  ApplyCardOptions(ALayout.CardOptions, AView);
  ApplyCardViewStyles(ALayout, context, AView);

  // Only the rows are cleared before the new ones are made.
  AView.ClearRows();
  const std::vector<TLayoutCardRow> layoutRows = RowsOf(ALayout, ADataSet);
  std::vector<TcxGridCardViewRow*> rows;
  for (size_t i = 0; i < layoutRows.size(); ++i) {
    const TLayoutCardRow& r = layoutRows[i];
    const std::string place = RowPlace(i);
    TcxGridCardViewRow* row = AView.CreateRow();
    rows.push_back(row);
    TField* field = nullptr;
    if (!r.Field.empty()) {
      field = ADataSet.FindField(r.Field);
      if (!field) context.Fail(place, "the data has no field \"" + r.Field + "\"");
      // Unlike a table column, a row may have no data binding. Then the field serves only for the
      // caption and the editor.
      if (TcxGridItemDBDataBinding* binding = DBDataBindingOf(row)) binding->FieldName = field->FieldName;
    }
    if (r.Caption)
      row->SetCaption(*r.Caption);
    else if (field)
      row->SetCaption(field->FieldName);
    row->Kind = r.Kind;
    row->SetVisible(r.Visible);
    if (r.Width) row->Position.SetWidth(*r.Width);
    if (r.LineCount) row->Position.SetLineCount(*r.LineCount);
    // Column and line place the row inside the card.
    if (r.Column) row->Position.SetColIndex(*r.Column);
    if (r.Line) row->Position.SetRowIndex(*r.Line);
    if (r.ShowCaption) row->Options.ShowCaption = *r.ShowCaption;
    if (r.ShowData) row->Options.ShowData = *r.ShowData;
    if (r.Expanding) row->Options.Expanding = *r.Expanding;
    if (r.Expanded) row->SetExpanded(*r.Expanded);
    if (r.CaptionAlignment) row->CaptionAlignmentHorz = *r.CaptionAlignment;
    // As for columns, the editor follows the field's type unless the layout gives one.
    ApplyEditor(r.Editor, field, context, place, "row", *row);
    ApplyRowStyles(r, context, *row);
  }
  // Categories by name (the parser checked that each names one category row).
  for (size_t i = 0; i < layoutRows.size(); ++i) {
    // This is a second pass because a row may name a category row that comes after it, so every
    // view row must exist first.
    if (layoutRows[i].Category.empty()) continue;
    // Names are compared exactly, as in the parser's check. A row's name defaults to its field.
    for (size_t j = 0; j < layoutRows.size(); ++j)
      if (layoutRows[j].Name == layoutRows[i].Category) rows[i]->SetCategoryRow(rows[j]);
  }
}

}  // namespace kv::app
