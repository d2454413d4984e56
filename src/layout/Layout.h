// Layout files: everything a user sets on the banded, table, card or chart view the
// command line builds (JSON, UTF-8; described with a complete example in
// docs/layout.md).
//
// A layout names the view kind, its display options, named styles and the
// view's style slots, the bands (banded views), the columns with their
// places, grouping, editors and styles, footer and group summaries, the
// preview and one detail level (a second dataset shown under each master
// record).  A card view's layout has rows and card options instead of bands,
// columns, summaries and the preview; a chart view's has its category,
// series, diagram, title, legend and size instead.  Every key is optional; a layout of only "columns" (field,
// caption, visible, width) is the simplest form.
//
// Reading a layout (LayoutParse.cpp) checks its form: unknown keys, values of
// the wrong kind and references to bands, columns and styles that do not
// exist are errors naming the file and the place ("layout F: column 3:
// unknown key \"widht\"").  Applying it to a view (LayoutApply.cpp) checks it
// against the data: fields the dataset does not have are errors too.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gridpack/CardView.h"
#include "gridpack/ChartView.h"
#include "gridpack/DataSummary.h"
#include "gridpack/TableView.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Types.h"

namespace kv {
class TComponent;
class TcxGridDBChartView;
class TDataSet;
}  // namespace kv

namespace kv::app {

enum class TLayoutViewKind { Banded, Table, Card, Chart };

// The name of a view kind in layout files ("banded", "table", ...).
const char* LayoutViewKindName(TLayoutViewKind AKind);

// A band or column given by its name (a text) or its index in its list.
struct TLayoutRef {
  std::string Name;
  int Index = -1;  // >= 0 when given as a number
  bool IsIndex() const { return Index >= 0; }
};

struct TLayoutFont {
  std::optional<std::string> Name;
  std::optional<int> Size;
  std::optional<bool> Bold, Italic, Underline, StrikeOut;
};

// A named style: what it sets, the rest is left to the view's defaults.
struct TLayoutStyle {
  std::optional<TColor> Color;
  std::optional<TColor> TextColor;
  std::optional<TLayoutFont> Font;
  // A .bmp file as the style's picture, relative to the layout file's folder.
  std::optional<std::string> Bitmap;
};

// Style slots of a view, a band or a column: slot key -> style name.
using TLayoutStyleSlots = std::map<std::string, std::string>;

struct TLayoutOptions {
  std::optional<bool> Header, BandHeaders, Footer, GroupByBox;
  std::optional<TcxGridGroupFootersMode> GroupFooters;
  std::optional<TcxGridGroupSummaryLayout> GroupSummaryLayout;
  std::optional<bool> FooterMultiSummaries, GroupFooterMultiSummaries;
  std::optional<TcxGridLines> GridLines;
  std::optional<TColor> GridLineColor;
  std::optional<bool> Indicator;
  std::optional<int> DataRowHeight, HeaderHeight, GroupRowHeight;
  std::optional<int> LeftPos;
};

// Where a root band is fixed (the band's fixed kind).
enum class TLayoutFixed { None, Left, Right };

struct TLayoutBand {
  std::string Name;  // empty: reached by index only
  std::optional<std::string> Caption;
  std::optional<int> Width;
  bool Visible = true;
  std::optional<TLayoutFixed> Fixed;
  std::optional<TLayoutRef> Parent;  // none: a root band
  std::optional<TAlignment> Alignment;
  TLayoutStyleSlots Styles;  // header, content, background
};

enum class TLayoutEditorKind { Text, Mask, Calc, Currency, Date, Spin, Time, Image, CheckBox };

struct TLayoutEditor {
  std::optional<TLayoutEditorKind> Kind;  // none: by the field's type
  std::optional<std::string> DisplayFormat;
  std::optional<TAlignment> Alignment;
};

struct TLayoutColumn {
  std::string Field;  // empty: bound to no field
  std::string Name;   // the column's id; defaults to the field name
  std::optional<std::string> Caption;
  bool Visible = true;
  std::optional<int> Width;
  std::optional<TLayoutRef> Band;  // none: the first band
  std::optional<int> Row, LineCount;
  std::optional<int> GroupIndex;
  std::optional<bool> CellMerging, GroupFooters;
  std::optional<TAlignment> HeaderAlignment, FooterAlignment;
  std::optional<TLayoutEditor> Editor;
  TLayoutStyleSlots Styles;  // content, header, footer, groupSummary
};

// A card view's options (its OptionsView, OptionsCustomize and directions).
struct TLayoutCardOptions {
  std::optional<TcxGridCardViewLayoutDirection> LayoutDirection;
  std::optional<TcxGridCardViewRowLayout> RowLayout;
  std::optional<int> CardWidth, CardIndent, CardBorderWidth, SeparatorWidth, CaptionWidth, CategoryIndent;
  std::optional<int> CategorySeparatorWidth, LayerSeparatorWidth;
  std::optional<bool> CardAutoWidth, RowExpanding;
  std::optional<TColor> SeparatorColor;
  std::optional<std::string> CaptionSeparator;
};

// A row of a card view.
struct TLayoutCardRow {
  std::string Field;  // empty: bound to no field
  std::string Name;   // the row's id; defaults to the field name
  std::optional<std::string> Caption;
  TcxGridCardViewRowKind Kind = rkData;
  std::string Category;  // the name of its category row; empty: none
  bool Visible = true;
  std::optional<int> Width, LineCount, Column, Line;
  std::optional<bool> ShowCaption, ShowData, Expanding, Expanded;
  std::optional<TAlignment> CaptionAlignment;
  std::optional<TLayoutEditor> Editor;
  TLayoutStyleSlots Styles;  // content, caption, captionRow, categoryRow
};

// A series of a chart view: the field of its values and its caption (none:
// the field's display name).
struct TLayoutChartSeries {
  std::string Field;
  std::optional<std::string> Caption;
};

// A chart view: its category field, its series, diagram kind, title,
// legend position and size.
struct TLayoutChart {
  std::string Category;  // empty: the data's first field
  bool HasSeries = false;  // "series" given; otherwise every numeric field but the category
  std::vector<TLayoutChartSeries> Series;
  std::optional<TcxGridChartDiagramKind> Diagram;
  std::optional<std::string> Title;
  std::optional<TcxGridChartLegendPosition> Legend;
  std::optional<int> Width, Height;
};

struct TLayoutSummary {
  std::string Column;  // a column's name
  TcxSummaryKind Kind = skNone;
  std::string Format;
  bool InGroupFooter = false;  // group summaries: "position": "footer"
};

struct TLayoutPreview {
  std::string Column;
  std::optional<bool> Visible;
  std::optional<TcxGridPreviewPlace> Place;
  std::optional<int> MaxLineCount, LeftIndent;
  std::optional<bool> AutoHeight;
};

struct TLayout;

// The detail level: a second dataset whose records are shown under the
// master record whose key fields hold the same values.
struct TLayoutDetail {
  std::string Table, Query, Csv;  // exactly one is given
  std::string MasterKey, DetailKey;
  std::optional<std::string> Caption;
  std::vector<TLayout> Layout;  // none or one: the detail view's layout
};

struct TLayout {
  TLayoutViewKind View = TLayoutViewKind::Banded;
  TLayoutOptions Options;
  std::map<std::string, TLayoutStyle> Styles;
  TLayoutStyleSlots ViewStyles;
  bool HasBands = false;  // "bands" given
  std::vector<TLayoutBand> Bands;
  bool HasColumns = false;  // "columns" given; otherwise one column per field
  std::vector<TLayoutColumn> Columns;
  std::vector<TLayoutSummary> FooterSummaries, GroupSummaries;
  std::optional<TLayoutPreview> Preview;
  std::optional<TLayoutDetail> Detail;
  // Card views.
  TLayoutCardOptions CardOptions;
  bool HasRows = false;  // "rows" given; otherwise one row per field
  std::vector<TLayoutCardRow> Rows;
  // Chart views.
  TLayoutChart Chart;
  // The locale whose collation orders texts (group values), for the whole
  // run; none: the environment's (platform/Collation.h).
  std::optional<std::string> Collation;
};

// The editor kinds by their names in layout files ("text", "calc", ...).
const std::vector<std::pair<const char*, TLayoutEditorKind>>& EditorKindNames();

// The field names of a ";"-separated key list, each trimmed (empty names
// are kept, so that a caller can reject them).
std::vector<std::string> SplitKeyNames(const std::string& AList);

// Parses layout text; AName names it in messages.  Raises Exception with a
// message "layout AName: place: what" when the text is not a layout.
TLayout ParseLayout(const std::string& AText, const std::string& AName);
TLayout ReadLayoutFile(const std::string& AFileName);

// Builds the view's bands, columns, options, styles, summaries and preview
// from a layout.  The styles are made as components of AStyleOwner (the
// form).  ABandCaption captions the band a banded view gets when the layout
// has no "bands".  Raises Exception naming AName and the place when the
// layout does not fit the view or the data (a field the dataset lacks, band
// keys on a table view).
// APlace prefixes the places in messages (a detail level's layout).
void ApplyLayout(const TLayout& ALayout, const std::string& AName, TcxGridTableView& AView, const TDataSet& ADataSet,
                 TComponent& AStyleOwner, const std::string& ABandCaption, const std::string& APlace = "");
// The view without a layout: on a banded view one band captioned
// ABandCaption; every field a visible column captioned with its field name,
// with the editor of its field type (DefaultEditorKind), as wide as
// FitColumnWidths makes it.
void ApplyDefaultLayout(TcxGridTableView& AView, const TDataSet& ADataSet, const std::string& ABandCaption);

// The deepest a band may sit in the band tree (a root band: 1).
constexpr int MaxBandDepth = 10000;

// Bounds of a fitted column's width, in pixels, and the records measured.
constexpr int FittedColumnMinWidth = 40;
constexpr int FittedColumnMaxWidth = 400;
constexpr int FittedColumnRecords = 1000;
// Sizes every column of the view to fit its caption and the texts it shows
// for its first FittedColumnRecords records (in the view's header and
// content fonts) and, when the view shows its footer, its footer totals (in
// the footer's font), plus the cell margins, within the bounds above.
void FitColumnWidths(TcxGridTableView& AView);

// Builds a card view's rows, options and styles from a card layout (or,
// when ALayout has no "rows", one row per field).  Raises Exception naming
// AName and the place when the layout does not fit the data.
void ApplyCardLayout(const TLayout& ALayout, const std::string& AName, TcxGridCardView& AView,
                     const TDataSet& ADataSet, TComponent& AStyleOwner, const std::string& APlace = "");

// Builds a chart view's categories, series, diagram, title, legend and size
// from a chart layout.  Raises Exception naming AName when a field it names
// is not in the data.
void ApplyChartLayout(const TLayout& ALayout, const std::string& AName, TcxGridDBChartView& AView,
                      const TDataSet& ADataSet);

}  // namespace kv::app
