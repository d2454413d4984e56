// Applying a layout to a view: styles, options, columns with their editors,
// grouping and styles, summaries and the preview (bands: LayoutBands.cpp).
#include <algorithm>

#include "layout/LayoutParts.h"
#include "gridpack/BandedTableView.h"
#include "gridpack/DBTableView.h"
#include "gridpack/DataController.h"
#include "gridpack/EditProperties.h"
#include "platform/DB.h"
#include "platform/Files.h"

namespace kv::app {

// Always throws. The message is "layout " and the layout's name, then the context's own place,
// then the caller's place inside it, then the text.
void TLayoutContext::Fail(const std::string& APlace, const std::string& AWhat) const {
  throw Exception("layout " + Name + ": " + Place + APlace + AWhat);
}

namespace {

// Loads a style's picture: a .bmp file named relative to the layout file's
// folder.  A file that cannot be read or is no bitmap fails the layout.
void LoadStyleBitmap(TcxStyle& AStyle, const std::string& AFile, const std::string& AStyleName,
                     const TLayoutContext& AContext) {
  std::string file = AFile;
  // A path that starts with the path delimiter is used as given; any other is joined to the folder
  // of the layout file's expanded name. The parser refuses an empty "bitmap", so for a parsed
  // layout the first character exists.
  if (file[0] != PathDelim) file = ExtractFilePath(ExpandFileName(AContext.Name)) + file;
  try {
    AStyle.Bitmap()->LoadFromFile(file);
  } catch (const Exception& e) {
    // The library's message is kept, prefixed with the style's name and the key, so the error says
    // which style's picture failed.
    AContext.Fail("style \"" + AStyleName + "\": \"bitmap\": ", e.Message());
  }
}

}  // namespace

// The styles of the layout's "styles", made by a repository of the form.
void MakeStyles(const TLayout& ALayout, TComponent& AOwner, TLayoutContext& AContext) {
  // No repository is made when there are no styles; ApplyDefaultLayout relies on this when it
  // passes a throwaway owner.
  if (ALayout.Styles.empty()) return;
  // The repository is created with the given owner, and each style below is an item of it; the
  // context only keeps pointers to them.
  auto* repository = new TcxStyleRepository(&AOwner);
  for (const auto& [name, s] : ALayout.Styles) {
    TcxStyle* style = repository->CreateItem();
    if (s.Color) style->SetColor(*s.Color);
    if (s.TextColor) style->SetTextColor(*s.TextColor);
    if (s.Font) {
      // Starts from the default font, so a style that gives only "bold" keeps the default name and
      // size.
      TFont font = DefaultFont();
      const TLayoutFont& f = *s.Font;
      if (f.Name) font.Name = *f.Name;
      if (f.Size) font.Size = *f.Size;
      // A style bit is touched only when the layout gave the flag: true sets it, false clears it,
      // and absent leaves the default font's bit as it is.
      auto flag = [&font](const std::optional<bool>& AOn, TFontStyle ABit) {
        if (AOn) font.Style = *AOn ? (font.Style | ABit) : (font.Style & ~ABit);
      };
      flag(f.Bold, fsBold);
      flag(f.Italic, fsItalic);
      flag(f.Underline, fsUnderline);
      flag(f.StrikeOut, fsStrikeOut);
      // With a text colour given, the font gets that colour too, so the font set next agrees with
      // the style's text colour.
      if (s.TextColor) font.Color = *s.TextColor;
      style->SetFont(font);
    }
    if (s.Bitmap) LoadStyleBitmap(*style, *s.Bitmap, name, AContext);
    // View, band, column and row style slots later find the style by this name through the
    // context; names are map keys, so each maps to one style.
    AContext.Styles[name] = style;
  }
}

void ApplyEditor(const std::optional<TLayoutEditor>& AEditor, const TField* AField, const TLayoutContext& AContext,
                 const std::string& APlace, const char* AItemKind, TcxCustomGridTableItem& AItem) {
  // A missing "editor" counts as an empty one, so every column or row still gets editor
  // properties, chosen by its field's type.
  const TLayoutEditor editor = AEditor.value_or(TLayoutEditor());
  // Without a "kind" the field's type picks it; with no field DefaultEditorKind gives text.
  const TLayoutEditorKind kind = editor.Kind.value_or(DefaultEditorKind(AField));
  std::unique_ptr<TcxCustomEditProperties> properties = MakeEditor(kind, AField);
  // The parser checks "displayFormat" only when "kind" is given. This catches the rest: a text
  // field with a "displayFormat" and no "kind" gets a text editor, which has no display format, so
  // the layout fails.
  if (editor.DisplayFormat && !SetDisplayFormat(*properties, *editor.DisplayFormat))
    AContext.Fail(APlace + "editor: ",
                  "\"displayFormat\": the " + std::string(AItemKind) + "'s editor (" + EditorKindName(kind) +
                      ", by its field's type) has no display format; give a \"kind\" that has one");
  if (editor.Alignment) properties->Alignment.Horz = *editor.Alignment;
  // The item takes the properties over from here.
  AItem.SetProperties(std::move(properties));
}

namespace {

// Numbers columns from 1 in messages: index 2 gives "column 3: ".
std::string ColumnPlace(size_t AIndex) { return "column " + std::to_string(AIndex + 1) + ": "; }

// Each option is set only when the layout gives it; the others keep whatever the view already has.
void ApplyOptions(const TLayout& ALayout, TcxGridTableView& AView) {
  const TLayoutOptions& o = ALayout.Options;
  TcxGridTableOptionsView& v = AView.OptionsView;
  if (o.Header) v.Header = *o.Header;
  if (o.Footer) v.Footer = *o.Footer;
  if (o.GroupByBox) v.GroupByBox = *o.GroupByBox;
  if (o.GroupFooters) v.GroupFooters = *o.GroupFooters;
  if (o.GroupSummaryLayout) v.GroupSummaryLayout = *o.GroupSummaryLayout;
  if (o.FooterMultiSummaries) v.FooterMultiSummaries = *o.FooterMultiSummaries;
  if (o.GroupFooterMultiSummaries) v.GroupFooterMultiSummaries = *o.GroupFooterMultiSummaries;
  if (o.GridLines) v.GridLines = *o.GridLines;
  if (o.GridLineColor) v.GridLineColor = *o.GridLineColor;
  if (o.Indicator) v.Indicator = *o.Indicator;
  if (o.DataRowHeight) v.DataRowHeight = *o.DataRowHeight;
  if (o.HeaderHeight) v.HeaderHeight = *o.HeaderHeight;
  if (o.GroupRowHeight) v.GroupRowHeight = *o.GroupRowHeight;
  // The horizontal scroll position is set through the view's controller, not through the view
  // options.
  if (o.LeftPos) AView.Controller()->SetLeftPos(*o.LeftPos);
  // Applied only on a banded view; the parser refuses "bandHeaders" in a table layout.
  if (auto* banded = dynamic_cast<TcxGridBandedTableView*>(&AView))
    if (o.BandHeaders) banded->OptionsView.BandHeaders = *o.BandHeaders;
  // Summaries are shown where the layout puts them unless it says otherwise.
  if (!o.Footer && !ALayout.FooterSummaries.empty()) v.Footer = true;
  // A group summary placed in the group footer shows only when group footers are on. So when the
  // layout leaves "groupFooters" unset, any such summary turns them on while groups are expanded.
  if (!o.GroupFooters)
    for (const TLayoutSummary& s : ALayout.GroupSummaries)
      if (s.InGroupFooter) v.GroupFooters = gfVisibleWhenExpanded;
}

void ApplyViewStyles(const TLayout& ALayout, const TLayoutContext& AContext, TcxGridTableView& AView) {
  static const std::pair<const char*, int> slots[] = {
      {"background", TcxGridTableViewStyles::vsBackground},
      {"content", TcxGridTableViewStyles::vsContent},
      {"contentEven", TcxGridTableViewStyles::vsContentEven},
      {"contentOdd", TcxGridTableViewStyles::vsContentOdd},
      {"footer", TcxGridTableViewStyles::vsFooter},
      {"group", TcxGridTableViewStyles::vsGroup},
      {"groupSummary", TcxGridTableViewStyles::vsGroupSummary},
      {"header", TcxGridTableViewStyles::vsHeader},
      {"preview", TcxGridTableViewStyles::vsPreview},
      {"bandHeader", TcxGridBandedTableViewStyles::vsBandHeader},
      {"bandBackground", TcxGridBandedTableViewStyles::vsBandBackground},
  };
  // Keys with no matching slot are skipped. The parser has already limited the keys to its list
  // and refused card-only slots outside card layouts.
  for (const auto& [key, name] : ALayout.ViewStyles)
    for (const auto& [slot, index] : slots)
      if (key == slot) AView.Styles()->SetValues(index, AContext.Style(name));
}

void ApplyColumnStyles(const TLayoutColumn& ALayoutColumn, const TLayoutContext& AContext, TcxGridColumn& AColumn) {
  // Each style name was checked against "styles" by the parser, so the lookup finds a style that
  // MakeStyles made.
  for (const auto& [key, name] : ALayoutColumn.Styles) {
    TcxStyle* style = AContext.Style(name);
    if (key == "content") AColumn.Styles()->SetContent(style);
    if (key == "header") AColumn.Styles()->SetHeader(style);
    if (key == "footer") AColumn.Styles()->SetFooter(style);
    if (key == "groupSummary") AColumn.Styles()->SetGroupSummary(style);
  }
}

// The layout's columns, or one per field when it names none.
std::vector<TLayoutColumn> ColumnsOf(const TLayout& ALayout, const TDataSet& ADataSet) {
  // A "columns" key sets HasColumns even when its list is empty, and the view then gets no columns
  // at all.
  if (ALayout.HasColumns) return ALayout.Columns;
  std::vector<TLayoutColumn> columns;
  for (int i = 0; i < ADataSet.FieldCount(); ++i) {
    TLayoutColumn column;
    // A default column takes both its field and its name from the field, so summaries and the
    // preview can name it by field name.
    column.Field = column.Name = ADataSet.Fields(i)->FieldName;
    columns.push_back(column);
  }
  return columns;
}

// Columns by name, for summaries and the preview.
class TColumnNames {
 public:
  void Add(const std::string& AName, TcxGridColumn* AColumn) {
    // Nameless columns are not registered, so no summary or preview can refer to them.
    if (!AName.empty()) FItems.emplace_back(AName, AColumn);
  }
  // Names are compared ignoring ASCII case. The lookup fails naming the place when no column has
  // the name or more than one does: with columns "Total" and "total", looking up "TOTAL" gives "2
  // columns are named".
  TcxGridColumn* Find(const std::string& AName, const TLayoutContext& AContext, const std::string& APlace) const {
    TcxGridColumn* found = nullptr;
    int count = 0;
    for (const auto& [name, column] : FItems)
      if (SameTextAscii(name, AName) && column != found) {
        found = column;
        ++count;
      }
    if (count == 0) AContext.Fail(APlace, "\"column\": there is no column named \"" + AName + "\"");
    if (count > 1)
      AContext.Fail(APlace, "\"column\": " + std::to_string(count) + " columns are named \"" + AName +
                                "\"; give them distinct \"name\"s");
    return found;
  }

 private:
  std::vector<std::pair<std::string, TcxGridColumn*>> FItems;
};

void ApplyGrouping(const std::vector<TLayoutColumn>& ALayoutColumns, const std::vector<TcxGridColumn*>& AColumns,
                   const TLayoutContext& AContext) {
  // The group index comes first in each pair, so sorting orders the grouped columns by group
  // index.
  std::vector<std::pair<int, size_t>> grouped;  // group index, column
  for (size_t i = 0; i < ALayoutColumns.size(); ++i) {
    int index = ALayoutColumns[i].GroupIndex.value_or(-1);
    // A groupIndex of -1, or none, leaves the column ungrouped.
    if (index < 0) continue;
    // Two columns given the same group index fail, and the message names both columns.
    for (const auto& [other, column] : grouped)
      if (other == index)
        AContext.Fail(ColumnPlace(i), "\"groupIndex\" " + std::to_string(index) + " is given to column " +
                                          std::to_string(column + 1) + " too");
    grouped.emplace_back(index, i);
  }
  std::sort(grouped.begin(), grouped.end());
  int level = 0;
  // Levels are handed out 0, 1, 2 in sorted order, so gaps close up. For example, groupIndex 5 on
  // column 1 and 2 on column 4 make column 4 level 0 and column 1 level 1.
  for (const auto& [index, column] : grouped) AColumns[column]->SetGroupIndex(level++);
}

void ApplySummaries(const TLayout& ALayout, const TColumnNames& ANames, const TLayoutContext& AContext,
                    TcxGridTableView& AView) {
  // Items go on the view's data controller; ApplyLayout has already cleared both lists.
  TcxDataSummary& summary = AView.DataController()->Summary();
  int number = 0;
  for (const TLayoutSummary& s : ALayout.FooterSummaries) {
    // The place reads as the parser's does, e.g. the second footer summary is "footer summary 2:
    // ".
    TcxGridColumn* column = ANames.Find(s.Column, AContext, "footer summary " + std::to_string(++number) + ": ");
    summary.FooterSummaryItems().Add(column, spFooter, s.Kind, s.Format);
  }
  number = 0;
  for (const TLayoutSummary& s : ALayout.GroupSummaries) {
    TcxGridColumn* column = ANames.Find(s.Column, AContext, "group summary " + std::to_string(++number) + ": ");
    // Group summaries with "position": "footer" go into the group footer; the others go into the
    // group row.
    summary.DefaultGroupSummaryItems().Add(column, s.InGroupFooter ? spFooter : spGroup, s.Kind, s.Format);
  }
}

void ApplyPreview(const TLayoutPreview& APreview, const TColumnNames& ANames, const TLayoutContext& AContext,
                  TcxGridTableView& AView) {
  TcxGridPreview& preview = AView.Preview();
  // The column is looked up as a summary's is, so a missing or doubled name fails here.
  preview.SetColumn(ANames.Find(APreview.Column, AContext, "preview: "));
  // The preview is shown unless the layout gives "visible": false.
  preview.Visible = APreview.Visible.value_or(true);
  if (APreview.Place) preview.Place = *APreview.Place;
  if (APreview.MaxLineCount) preview.MaxLineCount = *APreview.MaxLineCount;
  if (APreview.AutoHeight) preview.AutoHeight = *APreview.AutoHeight;
  if (APreview.LeftIndent) preview.LeftIndent = *APreview.LeftIndent;
}

}  // namespace

void ApplyLayout(const TLayout& ALayout, const std::string& AName, TcxGridTableView& AView, const TDataSet& ADataSet,
                 TComponent& AStyleOwner, const std::string& ABandCaption, const std::string& APlace) {
  // Null for a non-banded view, which then gets no bands.
  auto* banded = dynamic_cast<TcxGridBandedTableView*>(&AView);
  TLayoutContext context{AName, APlace, {}};
  // A banded layout needs a banded view. A table layout on a banded view is accepted, and
  // ApplyBands then gives it one band.
  if (!banded && ALayout.View == TLayoutViewKind::Banded) context.Fail("", "the view is no banded view");
  MakeStyles(ALayout, AStyleOwner, context);
  ApplyOptions(ALayout, AView);
  ApplyViewStyles(ALayout, context, AView);

  // The preview and the summary items refer to columns, so they are released before ClearColumns
  // removes those columns.
  AView.Preview().SetColumn(nullptr);
  AView.DataController()->Summary().FooterSummaryItems().Clear();
  AView.DataController()->Summary().DefaultGroupSummaryItems().Clear();
  AView.ClearColumns();
  // layoutColumns and columns share indexes: view column i is made from layoutColumns[i], and both
  // ApplyBands and ApplyGrouping rely on that.
  const std::vector<TLayoutColumn> layoutColumns = ColumnsOf(ALayout, ADataSet);
  std::vector<TcxGridColumn*> columns;
  TColumnNames names;
  for (size_t i = 0; i < layoutColumns.size(); ++i) {
    const TLayoutColumn& c = layoutColumns[i];
    const std::string place = ColumnPlace(i);
    TcxGridColumn* column = AView.CreateColumn();
    columns.push_back(column);
    TField* field = nullptr;
    // A column with no field stays unbound and takes no caption from the data.
    if (!c.Field.empty()) {
      field = ADataSet.FindField(c.Field);
      if (!field) context.Fail(place, "the data has no field \"" + c.Field + "\"");
      // The binding takes the field's own FieldName, spelt as the dataset spells it.
      DBDataBindingOf(column)->FieldName = field->FieldName;
    }
    // A given caption wins, even an empty one.
    if (c.Caption)
      column->SetCaption(*c.Caption);
    else if (field)
      column->SetCaption(field->FieldName);
    column->SetVisible(c.Visible);
    if (c.Width) column->SetWidth(*c.Width);
    if (c.CellMerging) column->Options.CellMerging = *c.CellMerging;
    if (c.GroupFooters) column->Options.GroupFooters = *c.GroupFooters;
    if (c.HeaderAlignment) column->HeaderAlignmentHorz = *c.HeaderAlignment;
    if (c.FooterAlignment) column->FooterAlignmentHorz = *c.FooterAlignment;
    ApplyEditor(c.Editor, field, context, place, "column", *column);
    ApplyColumnStyles(c, context, *column);
    // Registers the column under its name, or under its field's name when it has none.
    names.Add(c.Name.empty() && field ? field->FieldName : c.Name, column);
  }
  // Bands come after all columns exist, since every column is put into a band; grouping follows
  // the bands.
  if (banded) ApplyBands(ALayout, context, *banded, columns, ABandCaption);
  ApplyGrouping(layoutColumns, columns, context);
  ApplySummaries(ALayout, names, context, AView);
  // The preview is set last, once every column is registered under its name.
  if (ALayout.Preview) ApplyPreview(*ALayout.Preview, names, context, AView);
}

void ApplyDefaultLayout(TcxGridTableView& AView, const TDataSet& ADataSet, const std::string& ABandCaption) {
  // MakeStyles needs an owner even though no styles are made, so a local one is passed.
  TComponent noStyles;  // the default view makes no styles
  TLayout layout;
  // The layout's view kind matches the view's own kind, so the banded check in ApplyLayout passes.
  layout.View = dynamic_cast<TcxGridBandedTableView*>(&AView) ? TLayoutViewKind::Banded : TLayoutViewKind::Table;
  ApplyLayout(layout, "(default)", AView, ADataSet, noStyles, ABandCaption);
  // The default layout gives no widths, so the columns are fitted afterwards.
  FitColumnWidths(AView);
}

}  // namespace kv::app
