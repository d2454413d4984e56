// Reading layout files: JSON into a TLayout, with every key, kind and
// reference inside the file checked, and errors naming the file and place.
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>
#include <utility>

#include "layout/Layout.h"
#include "platform/Files.h"
#include "platform/Streams.h"

namespace kv::app {

namespace {

using nlohmann::json;

// The (text, value) pairs of a key that takes one of a fixed set of texts. Their order is the
// order in the error message.
template <class T>
using TChoices = std::vector<std::pair<const char*, T>>;

// LayoutViewKindName reads this table too, to turn a kind back into its text.
const TChoices<TLayoutViewKind> ViewKinds = {{"banded", TLayoutViewKind::Banded},
                                             {"table", TLayoutViewKind::Table},
                                             {"card", TLayoutViewKind::Card},
                                             {"chart", TLayoutViewKind::Chart}};

// Shared by every alignment key: band, column header and footer, editor, and card row caption.
const TChoices<TAlignment> Alignments = {{"left", taLeftJustify}, {"center", taCenter}, {"right", taRightJustify}};

// Walks one layout object; APlace prefixes every message with where the
// value sits ("column 3: ", "detail: layout: band 1: ").
class TLayoutReader {
 public:
  // The name is used as given in every message.
  explicit TLayoutReader(std::string AName) : FName(std::move(AName)) {}

  // Every reader error goes through here.
  [[noreturn]] void Fail(const std::string& APlace, const std::string& AWhat) const {
    throw Exception("layout " + FName + ": " + APlace + AWhat);
  }

  // Reads one layout object. AAllowDetail is false for a detail level's own layout, so "detail"
  // nests only one level deep.
  TLayout Layout(const json& ADoc, const std::string& APlace, bool AAllowDetail) const;

 private:
  // --- Values ---------------------------------------------------------------
  void Object(const json& AValue, const std::string& APlace, const std::string& AWhat) const {
    // The message uses AWhat as its subject, e.g. "\"options\" must be an object".
    if (!AValue.is_object()) Fail(APlace, AWhat + " must be an object");
  }
  void Keys(const json& AObject, const std::string& APlace, std::initializer_list<const char*> AAllowed) const {
    // Every key must be in AAllowed, and the first unknown key fails. nlohmann::json's default
    // object keeps its keys sorted, so "first" means first in that order.
    for (auto it = AObject.begin(); it != AObject.end(); ++it) {
      bool known = false;
      for (const char* k : AAllowed) known = known || it.key() == k;
      if (!known) Fail(APlace, "unknown key \"" + it.key() + "\"");
    }
  }
  static std::string Key(const std::string& AKey) { return "\"" + AKey + "\""; }
  bool Bool(const json& AValue, const std::string& APlace, const std::string& AKey) const {
    // Only JSON true or false is accepted; 0, 1 and "true" fail.
    if (!AValue.is_boolean()) Fail(APlace, Key(AKey) + " must be true or false");
    return AValue.get<bool>();
  }
  std::string Text(const json& AValue, const std::string& APlace, const std::string& AKey) const {
    if (!AValue.is_string()) Fail(APlace, Key(AKey) + " must be a text");
    return AValue.get<std::string>();
  }
  int Int(const json& AValue, const std::string& APlace, const std::string& AKey, int AMin, int AMax) const {
    // The range is checked on the value as a long long before it is read as an int, so a number
    // beyond int's range fails with the range message instead of being cut down. Float numbers,
    // even 2.0, fail, because they are not integers to the library.
    if (!AValue.is_number_integer() || AValue.get<long long>() < AMin || AValue.get<long long>() > AMax)
      Fail(APlace, Key(AKey) + " must be a whole number from " + std::to_string(AMin) + " to " + std::to_string(AMax));
    return AValue.get<int>();
  }
  template <class T>
  T Choice(const json& AValue, const std::string& APlace, const std::string& AKey, const TChoices<T>& AChoices) const {
    // Texts compare exactly, so "Left" does not match "left".
    if (AValue.is_string())
      for (const auto& [name, value] : AChoices)
        if (AValue.get<std::string>() == name) return value;
    std::string names;
    // Builds the list of choices for the message; Alignments give "\"left\", \"center\",
    // \"right\"".
    for (const auto& c : AChoices) names += (names.empty() ? "\"" : ", \"") + std::string(c.first) + "\"";
    // Fail never returns, so the end of the function is never reached.
    Fail(APlace, Key(AKey) + " must be one of " + names);
  }
  // "#RRGGBB" as the class library's colour (red in the low byte).
  TColor Color(const json& AValue, const std::string& APlace, const std::string& AKey) const {
    // A value that is not a string becomes empty text and fails the check below.
    std::string text = AValue.is_string() ? AValue.get<std::string>() : std::string();
    bool ok = text.size() == 7 && text[0] == '#';
    for (size_t i = 1; ok && i < text.size(); ++i) ok = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
    if (!ok) Fail(APlace, Key(AKey) + " must be a colour \"#RRGGBB\"");
    // The six characters were checked to be hex digits, so stoul accepts them and the value fits.
    unsigned long rgb = std::stoul(text.substr(1), nullptr, 16);
    // Swaps the red and blue bytes: "#FF8000" is 0xFF8000, which becomes 0x0080FF, with red 0xFF
    // in the low byte, green 0x80 and blue 0.
    return static_cast<TColor>(((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16));
  }
  // A non-empty string is a band's name. A whole number from 0 to 100000 is an index, and
  // CheckBandRefs checks that it exists once every band has been read.
  TLayoutRef Ref(const json& AValue, const std::string& APlace, const std::string& AKey) const {
    TLayoutRef ref;
    if (AValue.is_string() && !AValue.get<std::string>().empty())
      ref.Name = AValue.get<std::string>();
    else if (AValue.is_number_integer() && AValue.get<long long>() >= 0 && AValue.get<long long>() <= 100000)
      ref.Index = AValue.get<int>();
    else
      Fail(APlace, Key(AKey) + " must be a band's name or its index in \"bands\" (from 0)");
    return ref;
  }

  // --- Parts ----------------------------------------------------------------
  TLayoutOptions Options(const json& AValue, const std::string& APlace) const;
  TLayoutStyle Style(const json& AValue, const std::string& APlace) const;
  TLayoutStyleSlots Slots(const json& AValue, const std::string& APlace, std::initializer_list<const char*> ASlots,
                          const std::map<std::string, TLayoutStyle>& AStyles) const;
  TLayoutBand Band(const json& AValue, const std::string& APlace,
                   const std::map<std::string, TLayoutStyle>& AStyles) const;
  TLayoutColumn Column(const json& AValue, const std::string& APlace,
                       const std::map<std::string, TLayoutStyle>& AStyles) const;
  TLayoutEditor Editor(const json& AValue, const std::string& APlace) const;
  TLayoutSummary Summary(const json& AValue, const std::string& APlace, bool AGroup) const;
  TLayoutPreview Preview(const json& AValue, const std::string& APlace) const;
  TLayoutCardOptions CardOptions(const json& AValue, const std::string& APlace) const;
  TLayoutCardRow CardRow(const json& AValue, const std::string& APlace,
                         const std::map<std::string, TLayoutStyle>& AStyles) const;
  void CheckCategoryRefs(const TLayout& ALayout, const std::string& APlace) const;
  TLayoutDetail Detail(const json& AValue, const std::string& APlace) const;
  void CheckBandRefs(const TLayout& ALayout, const std::string& APlace) const;
  void CheckViewKind(const TLayout& ALayout, const std::string& APlace) const;
  // The chart keys of a layout object, into ALayout.Chart.
  void Chart(const json& ADoc, const std::string& APlace, TLayout& ALayout) const;

  std::string FName;
};

// Each key's value is checked and stored. Keys not given stay unset, so ApplyOptions leaves those
// view settings as they are.
TLayoutOptions TLayoutReader::Options(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "\"options\"");
  Keys(AValue, APlace,
       {"header", "bandHeaders", "footer", "groupByBox", "groupFooters", "groupSummaryLayout", "footerMultiSummaries",
        "groupFooterMultiSummaries", "gridLines", "gridLineColor", "indicator", "dataRowHeight", "headerHeight",
        "groupRowHeight", "leftPos"});
  TLayoutOptions o;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "header") o.Header = Bool(v, APlace, k);
    if (k == "bandHeaders") o.BandHeaders = Bool(v, APlace, k);
    if (k == "footer") o.Footer = Bool(v, APlace, k);
    if (k == "groupByBox") o.GroupByBox = Bool(v, APlace, k);
    if (k == "groupFooters")
      o.GroupFooters = Choice<TcxGridGroupFootersMode>(
          v, APlace, k,
          {{"invisible", gfInvisible}, {"whenExpanded", gfVisibleWhenExpanded}, {"always", gfAlwaysVisible}});
    if (k == "groupSummaryLayout")
      o.GroupSummaryLayout =
          Choice<TcxGridGroupSummaryLayout>(v, APlace, k,
                                            {{"standard", gslStandard},
                                             {"alignWithColumns", gslAlignWithColumns},
                                             {"alignWithColumnsAndDistribute", gslAlignWithColumnsAndDistribute}});
    if (k == "footerMultiSummaries") o.FooterMultiSummaries = Bool(v, APlace, k);
    if (k == "groupFooterMultiSummaries") o.GroupFooterMultiSummaries = Bool(v, APlace, k);
    if (k == "gridLines")
      o.GridLines = Choice<TcxGridLines>(
          v, APlace, k, {{"both", glBoth}, {"none", glNone}, {"vertical", glVertical}, {"horizontal", glHorizontal}});
    if (k == "gridLineColor") o.GridLineColor = Color(v, APlace, k);
    if (k == "indicator") o.Indicator = Bool(v, APlace, k);
    // Row and header heights run from 0 to 10000, and "leftPos" up to 10000000.
    if (k == "dataRowHeight") o.DataRowHeight = Int(v, APlace, k, 0, 10000);
    if (k == "headerHeight") o.HeaderHeight = Int(v, APlace, k, 0, 10000);
    if (k == "groupRowHeight") o.GroupRowHeight = Int(v, APlace, k, 0, 10000);
    if (k == "leftPos") o.LeftPos = Int(v, APlace, k, 0, 10000000);
  }
  return o;
}

TLayoutStyle TLayoutReader::Style(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "a style");
  Keys(AValue, APlace, {"color", "textColor", "font", "bitmap"});
  TLayoutStyle style;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "color") style.Color = Color(v, APlace, k);
    if (k == "textColor") style.TextColor = Color(v, APlace, k);
    // An empty path is refused; LoadStyleBitmap relies on this when it looks at the first
    // character.
    if (k == "bitmap") {
      style.Bitmap = Text(v, APlace, k);
      if (style.Bitmap->empty()) Fail(APlace, "\"bitmap\" must not be empty");
    }
    if (k == "font") {
      // Font errors are prefixed "font: " after the style's own place.
      const std::string place = APlace + "font: ";
      Object(v, APlace, "\"font\"");
      Keys(v, place, {"name", "size", "bold", "italic", "underline", "strikeOut"});
      TLayoutFont font;
      for (auto f = v.begin(); f != v.end(); ++f) {
        if (f.key() == "name") {
          font.Name = Text(f.value(), place, f.key());
          if (font.Name->empty()) Fail(place, "\"name\" must not be empty");
        }
        // Font sizes run from 1 to 1000.
        if (f.key() == "size") font.Size = Int(f.value(), place, f.key(), 1, 1000);
        if (f.key() == "bold") font.Bold = Bool(f.value(), place, f.key());
        if (f.key() == "italic") font.Italic = Bool(f.value(), place, f.key());
        if (f.key() == "underline") font.Underline = Bool(f.value(), place, f.key());
        if (f.key() == "strikeOut") font.StrikeOut = Bool(f.value(), place, f.key());
      }
      // A "font" object, even an empty one, gives the style a font, which MakeStyles then builds
      // from the default font.
      style.Font = font;
    }
  }
  return style;
}

TLayoutStyleSlots TLayoutReader::Slots(const json& AValue, const std::string& APlace,
                                       std::initializer_list<const char*> ASlots,
                                       const std::map<std::string, TLayoutStyle>& AStyles) const {
  // Maps each slot to a style name. The allowed slots differ by caller: view, band, column or card
  // row.
  Object(AValue, APlace, "the style slots");
  Keys(AValue, APlace, ASlots);
  TLayoutStyleSlots slots;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    std::string name = Text(it.value(), APlace, it.key());
    // Each value must name a style in AStyles, which Layout reads before anything else. Only the
    // name is stored; the style itself is made when the layout is applied.
    if (!AStyles.count(name)) Fail(APlace, Key(it.key()) + ": there is no style \"" + name + "\" in \"styles\"");
    slots[it.key()] = name;
  }
  return slots;
}

TLayoutBand TLayoutReader::Band(const json& AValue, const std::string& APlace,
                                const std::map<std::string, TLayoutStyle>& AStyles) const {
  Object(AValue, APlace, "a band");
  Keys(AValue, APlace, {"name", "caption", "width", "visible", "fixed", "band", "alignment", "styles"});
  TLayoutBand band;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "name") {
      band.Name = Text(v, APlace, k);
      // An empty name is refused, so band lookups by name see only real names.
      if (band.Name.empty()) Fail(APlace, "\"name\" must not be empty");
    }
    if (k == "caption") band.Caption = Text(v, APlace, k);
    if (k == "width") band.Width = Int(v, APlace, k, 0, 100000);
    if (k == "visible") band.Visible = Bool(v, APlace, k);
    if (k == "fixed")
      band.Fixed = Choice<TLayoutFixed>(
          v, APlace, k, {{"none", TLayoutFixed::None}, {"left", TLayoutFixed::Left}, {"right", TLayoutFixed::Right}});
    // "band": null counts as no parent, the same as leaving the key out.
    if (k == "band" && !v.is_null()) band.Parent = Ref(v, APlace, k);
    if (k == "alignment") band.Alignment = Choice(v, APlace, k, Alignments);
    if (k == "styles") band.Styles = Slots(v, APlace + "styles: ", {"header", "content", "background"}, AStyles);
  }
  return band;
}

TLayoutEditor TLayoutReader::Editor(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "\"editor\"");
  Keys(AValue, APlace, {"kind", "displayFormat", "alignment"});
  TLayoutEditor editor;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // The kind names come from EditorKindNames, the same table EditorKindName uses.
    if (k == "kind") editor.Kind = Choice<TLayoutEditorKind>(v, APlace, k, EditorKindNames());
    if (k == "displayFormat") editor.DisplayFormat = Text(v, APlace, k);
    if (k == "alignment") editor.Alignment = Choice(v, APlace, k, Alignments);
  }
  // Checked only when "kind" is given. Without a kind, ApplyEditor checks the format once the
  // field's default kind is known.
  if (editor.DisplayFormat && editor.Kind) {
    TLayoutEditorKind kind = *editor.Kind;
    if (kind != TLayoutEditorKind::Calc && kind != TLayoutEditorKind::Currency && kind != TLayoutEditorKind::Date &&
        kind != TLayoutEditorKind::Spin)
      Fail(APlace, "\"displayFormat\" needs an editor that has one (calc, currency, date or spin)");
  }
  return editor;
}

TLayoutColumn TLayoutReader::Column(const json& AValue, const std::string& APlace,
                                    const std::map<std::string, TLayoutStyle>& AStyles) const {
  Object(AValue, APlace, "a column");
  Keys(AValue, APlace,
       {"field", "name", "caption", "visible", "width", "band", "row", "lineCount", "groupIndex", "cellMerging",
        "groupFooters", "headerAlignment", "footerAlignment", "editor", "styles"});
  TLayoutColumn column;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // "field" may be missing or empty, and such a column stays unbound.
    if (k == "field") column.Field = Text(v, APlace, k);
    if (k == "name") {
      column.Name = Text(v, APlace, k);
      if (column.Name.empty()) Fail(APlace, "\"name\" must not be empty");
    }
    if (k == "caption") column.Caption = Text(v, APlace, k);
    if (k == "visible") column.Visible = Bool(v, APlace, k);
    if (k == "width") column.Width = Int(v, APlace, k, 0, 100000);
    if (k == "band") column.Band = Ref(v, APlace, k);
    // "row" runs from 0 to 99 and "lineCount" from 1 to 100.
    if (k == "row") column.Row = Int(v, APlace, k, 0, 99);
    if (k == "lineCount") column.LineCount = Int(v, APlace, k, 1, 100);
    // -1 means ungrouped, the same as leaving the key out.
    if (k == "groupIndex") column.GroupIndex = Int(v, APlace, k, -1, 999);
    if (k == "cellMerging") column.CellMerging = Bool(v, APlace, k);
    if (k == "groupFooters") column.GroupFooters = Bool(v, APlace, k);
    if (k == "headerAlignment") column.HeaderAlignment = Choice(v, APlace, k, Alignments);
    if (k == "footerAlignment") column.FooterAlignment = Choice(v, APlace, k, Alignments);
    if (k == "editor") column.Editor = Editor(v, APlace + "editor: ");
    if (k == "styles")
      column.Styles = Slots(v, APlace + "styles: ", {"content", "header", "footer", "groupSummary"}, AStyles);
  }
  // The name defaults to the field, so summaries and the preview can name a column by its field. A
  // column with neither stays nameless.
  if (column.Name.empty()) column.Name = column.Field;
  return column;
}

TLayoutSummary TLayoutReader::Summary(const json& AValue, const std::string& APlace, bool AGroup) const {
  Object(AValue, APlace, "a summary");
  // "position" is accepted only for group summaries.
  if (AGroup)
    Keys(AValue, APlace, {"column", "kind", "format", "position"});
  else
    Keys(AValue, APlace, {"column", "kind", "format"});
  TLayoutSummary summary;
  // Required keys are checked before the loop, so a missing one fails even when every given key is
  // valid.
  if (!AValue.contains("column")) Fail(APlace, "\"column\" is needed (the name of the column summed)");
  if (!AValue.contains("kind")) Fail(APlace, "\"kind\" is needed");
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // Whether the column exists is checked when the layout is applied, where the default columns'
    // names exist as well.
    if (k == "column") summary.Column = Text(v, APlace, k);
    if (k == "kind")
      summary.Kind = Choice<TcxSummaryKind>(
          v, APlace, k, {{"sum", skSum}, {"count", skCount}, {"average", skAverage}, {"min", skMin}, {"max", skMax}});
    if (k == "format") summary.Format = Text(v, APlace, k);
    // "footer" sets InGroupFooter and "groupRow" clears it; when the key is missing the summary
    // keeps its default.
    if (k == "position") summary.InGroupFooter = Choice<bool>(v, APlace, k, {{"groupRow", false}, {"footer", true}});
  }
  return summary;
}

TLayoutPreview TLayoutReader::Preview(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "\"preview\"");
  Keys(AValue, APlace, {"column", "visible", "place", "maxLineCount", "autoHeight", "leftIndent"});
  // A preview must name the column it shows.
  if (!AValue.contains("column")) Fail(APlace, "\"column\" is needed (the name of the column shown)");
  TLayoutPreview preview;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "column") preview.Column = Text(v, APlace, k);
    if (k == "visible") preview.Visible = Bool(v, APlace, k);
    if (k == "place") preview.Place = Choice<TcxGridPreviewPlace>(v, APlace, k, {{"top", ppTop}, {"bottom", ppBottom}});
    if (k == "maxLineCount") preview.MaxLineCount = Int(v, APlace, k, 0, 1000);
    if (k == "autoHeight") preview.AutoHeight = Bool(v, APlace, k);
    if (k == "leftIndent") preview.LeftIndent = Int(v, APlace, k, 0, 10000);
  }
  return preview;
}

TLayoutCardOptions TLayoutReader::CardOptions(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "\"cardOptions\"");
  Keys(AValue, APlace,
       {"layoutDirection", "rowLayout", "cardWidth", "cardAutoWidth", "cardIndent", "cardBorderWidth",
        "separatorWidth", "separatorColor", "captionWidth", "captionSeparator", "categoryIndent",
        "categorySeparatorWidth", "layerSeparatorWidth", "rowExpanding"});
  TLayoutCardOptions o;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "layoutDirection")
      o.LayoutDirection = Choice<TcxGridCardViewLayoutDirection>(
          v, APlace, k, {{"horizontal", ldHorizontal}, {"vertical", ldVertical}});
    if (k == "rowLayout")
      o.RowLayout =
          Choice<TcxGridCardViewRowLayout>(v, APlace, k, {{"horizontal", rlHorizontal}, {"vertical", rlVertical}});
    // Card width starts at 1; the other widths and indents may be 0.
    if (k == "cardWidth") o.CardWidth = Int(v, APlace, k, 1, 100000);
    if (k == "cardAutoWidth") o.CardAutoWidth = Bool(v, APlace, k);
    if (k == "cardIndent") o.CardIndent = Int(v, APlace, k, 0, 1000);
    if (k == "cardBorderWidth") o.CardBorderWidth = Int(v, APlace, k, 0, 1000);
    if (k == "separatorWidth") o.SeparatorWidth = Int(v, APlace, k, 0, 1000);
    if (k == "separatorColor") o.SeparatorColor = Color(v, APlace, k);
    if (k == "captionWidth") o.CaptionWidth = Int(v, APlace, k, 0, 100000);
    if (k == "captionSeparator") o.CaptionSeparator = Text(v, APlace, k);
    if (k == "categoryIndent") o.CategoryIndent = Int(v, APlace, k, 0, 1000);
    if (k == "categorySeparatorWidth") o.CategorySeparatorWidth = Int(v, APlace, k, 0, 1000);
    if (k == "layerSeparatorWidth") o.LayerSeparatorWidth = Int(v, APlace, k, 0, 1000);
    if (k == "rowExpanding") o.RowExpanding = Bool(v, APlace, k);
  }
  return o;
}

TLayoutCardRow TLayoutReader::CardRow(const json& AValue, const std::string& APlace,
                                      const std::map<std::string, TLayoutStyle>& AStyles) const {
  Object(AValue, APlace, "a row");
  Keys(AValue, APlace,
       {"field", "name", "caption", "kind", "category", "visible", "width", "lineCount", "column", "line",
        "showCaption", "showData", "expanding", "expanded", "captionAlignment", "editor", "styles"});
  TLayoutCardRow row;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "field") row.Field = Text(v, APlace, k);
    if (k == "name") {
      row.Name = Text(v, APlace, k);
      if (row.Name.empty()) Fail(APlace, "\"name\" must not be empty");
    }
    if (k == "caption") row.Caption = Text(v, APlace, k);
    if (k == "kind")
      row.Kind = Choice<TcxGridCardViewRowKind>(v, APlace, k,
                                                {{"data", rkData}, {"caption", rkCaption}, {"category", rkCategory}});
    if (k == "category") {
      row.Category = Text(v, APlace, k);
      // An empty category is refused. Whether the named row exists is checked in
      // CheckCategoryRefs, after every row is read.
      if (row.Category.empty()) Fail(APlace, "\"category\" must name a category row");
    }
    if (k == "visible") row.Visible = Bool(v, APlace, k);
    if (k == "width") row.Width = Int(v, APlace, k, 0, 100000);
    if (k == "lineCount") row.LineCount = Int(v, APlace, k, 1, 100);
    if (k == "column") row.Column = Int(v, APlace, k, 0, 999);
    if (k == "line") row.Line = Int(v, APlace, k, 0, 9999);
    if (k == "showCaption") row.ShowCaption = Bool(v, APlace, k);
    if (k == "showData") row.ShowData = Bool(v, APlace, k);
    if (k == "expanding") row.Expanding = Bool(v, APlace, k);
    if (k == "expanded") row.Expanded = Bool(v, APlace, k);
    if (k == "captionAlignment") row.CaptionAlignment = Choice(v, APlace, k, Alignments);
    if (k == "editor") row.Editor = Editor(v, APlace + "editor: ");
    if (k == "styles")
      row.Styles = Slots(v, APlace + "styles: ", {"content", "caption", "captionRow", "categoryRow"}, AStyles);
  }
  // As with columns, the name defaults to the field.
  if (row.Name.empty()) row.Name = row.Field;
  return row;
}

// Runs after all rows are read, since a row may name a later row. Suppose row 2 has "category":
// "Main", and row 5, named "Main", has kind data: that fails naming row 5.
void TLayoutReader::CheckCategoryRefs(const TLayout& ALayout, const std::string& APlace) const {
  for (size_t i = 0; i < ALayout.Rows.size(); ++i) {
    const TLayoutCardRow& row = ALayout.Rows[i];
    if (row.Category.empty()) continue;
    const std::string place = APlace + "row " + std::to_string(i + 1) + ": ";
    std::vector<size_t> found;
    for (size_t j = 0; j < ALayout.Rows.size(); ++j)
      if (ALayout.Rows[j].Name == row.Category) found.push_back(j);
    if (found.empty()) Fail(place, "\"category\": there is no row named \"" + row.Category + "\"");
    if (found.size() > 1)
      Fail(place, "\"category\": " + std::to_string(found.size()) + " rows are named \"" + row.Category +
                      "\"; give them distinct \"name\"s");
    if (found.front() == i) Fail(place, "\"category\": a row cannot be its own category");
    if (ALayout.Rows[found.front()].Kind != rkCategory)
      Fail(place, "\"category\": row " + std::to_string(found.front() + 1) + " (\"" + row.Category +
                      "\") is no category row (give it \"kind\": \"category\")");
  }
}

TLayoutDetail TLayoutReader::Detail(const json& AValue, const std::string& APlace) const {
  Object(AValue, APlace, "\"detail\"");
  Keys(AValue, APlace, {"table", "query", "csv", "masterKey", "detailKey", "caption", "layout"});
  TLayoutDetail detail;
  int sources = 0;
  for (auto it = AValue.begin(); it != AValue.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    // Points at the detail field that "table", "query" or "csv" fills, so all three sources share
    // one check and one count.
    std::string* source = k == "table"   ? &detail.Table
                          : k == "query" ? &detail.Query
                          : k == "csv"   ? &detail.Csv
                                         : nullptr;
    if (source) {
      *source = Text(v, APlace, k);
      if (source->empty()) Fail(APlace, Key(k) + " must not be empty");
      ++sources;
    }
    if (k == "masterKey") detail.MasterKey = Text(v, APlace, k);
    if (k == "detailKey") detail.DetailKey = Text(v, APlace, k);
    if (k == "caption") detail.Caption = Text(v, APlace, k);
    if (k == "layout") {
      Object(v, APlace, "\"layout\"");
      // The nested layout is read with AAllowDetail false, and its places read "detail: layout: ".
      // ParseJson refuses a key given twice, so this list holds at most one layout.
      detail.Layout.push_back(Layout(v, APlace + "layout: ", false));
      if (detail.Layout.back().View == TLayoutViewKind::Chart)
        Fail(APlace + "layout: ", "\"view\": a detail level shows a banded, table or card view, not a chart");
    }
  }
  // Exactly one source is allowed: none fails, and so do two.
  if (sources != 1) Fail(APlace, "give the detail data as one of \"table\", \"query\" or \"csv\"");
  // Both keys must be present. An empty key text splits into one empty name and fails below.
  if (!AValue.contains("masterKey") || !AValue.contains("detailKey"))
    Fail(APlace, "\"masterKey\" and \"detailKey\" are needed (the fields that link a detail record to its master)");
  // Suppose masterKey is "Id;Year" and detailKey is "OrderId": that gives 2 and 1 names and fails.
  // A key of " ;Id" fails on the empty name.
  std::vector<std::string> master = SplitKeyNames(detail.MasterKey), detailKeys = SplitKeyNames(detail.DetailKey);
  for (const auto& list : {master, detailKeys})
    for (const std::string& name : list)
      if (name.empty()) Fail(APlace, "a key names an empty field (fields are separated by \";\")");
  if (master.size() != detailKeys.size())
    Fail(APlace, "\"masterKey\" names " + std::to_string(master.size()) + " fields, \"detailKey\" " +
                     std::to_string(detailKeys.size()));
  return detail;
}

void TLayoutReader::CheckBandRefs(const TLayout& ALayout, const std::string& APlace) const {
  const int count = static_cast<int>(ALayout.Bands.size());
  std::set<std::string> names;
  for (int i = 0; i < count; ++i) {
    const std::string& name = ALayout.Bands[static_cast<size_t>(i)].Name;
    // The second band to use a name fails. Bands are numbered from 1 in messages, while index
    // references count from 0.
    if (!name.empty() && !names.insert(name).second)
      Fail(APlace + "band " + std::to_string(i + 1) + ": ", "the name \"" + name + "\" is used by an earlier band");
  }
  // The index of a referenced band; fails naming the place when there is none.
  std::unordered_map<std::string, int> byName;
  // Filled from the last band down, so each name maps to its lowest index.
  for (int i = count - 1; i >= 0; --i) {
    const std::string& name = ALayout.Bands[static_cast<size_t>(i)].Name;
    if (!name.empty()) byName[name] = i;
  }
  auto find = [&](const TLayoutRef& ARef, const std::string& APlaceOf) {
    if (ARef.IsIndex()) {
      // An index reference must be below the band count: "band": 3 with three bands fails.
      if (ARef.Index >= count)
        Fail(APlaceOf, "\"band\": there is no band " + std::to_string(ARef.Index) + " (\"bands\" holds " +
                           std::to_string(count) + ", counted from 0)");
      return ARef.Index;
    }
    auto it = byName.find(ARef.Name);
    if (it == byName.end()) Fail(APlaceOf, "\"band\": there is no band named \"" + ARef.Name + "\"");
    return it->second;
  };
  // Every parent once, then the bands whose chain of parents comes back to
  // them: each band is walked once, so long chains cost no more than short.
  std::vector<int> parent(static_cast<size_t>(count), -1);
  // Every parent reference is resolved first; a root band keeps -1.
  for (int i = 0; i < count; ++i) {
    const TLayoutBand& band = ALayout.Bands[static_cast<size_t>(i)];
    if (band.Parent) parent[static_cast<size_t>(i)] = find(*band.Parent, APlace + "band " + std::to_string(i + 1) + ": ");
  }
  // kNew means not yet walked, kOnPath means on the current walk, and kDone means finished by an
  // earlier walk.
  enum : char { kNew, kOnPath, kDone };
  std::vector<char> state(static_cast<size_t>(count), kNew);
  std::vector<bool> inCycle(static_cast<size_t>(count), false);
  std::vector<int> path;
  for (int i = 0; i < count; ++i) {
    path.clear();
    int at = i;
    // Follows parents until it passes a root, meets a band finished earlier, or meets a band on
    // this walk.
    while (at >= 0 && state[static_cast<size_t>(at)] == kNew) {
      state[static_cast<size_t>(at)] = kOnPath;
      path.push_back(at);
      at = parent[static_cast<size_t>(at)];
    }
    // Suppose band 0 sits under band 1 and band 1 under band 0. The walk from 0 visits 0 and 1,
    // comes back to 0, and marks both. A band 2 under band 0, walked later, meets kDone and is not
    // marked.
    if (at >= 0 && state[static_cast<size_t>(at)] == kOnPath) {
      // The walk came back to a band of its own path: that band and those
      // after it on the path form a ring.
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        inCycle[static_cast<size_t>(*it)] = true;
        if (*it == at) break;
      }
    }
    // Bands walked here are done, so each band is walked only once in all.
    for (int visited : path) state[static_cast<size_t>(visited)] = kDone;
  }
  // Every band in a ring has a parent, so any ring fails here. The depth walk below needs parents
  // without rings to end.
  for (int i = 0; i < count; ++i) {
    const TLayoutBand& band = ALayout.Bands[static_cast<size_t>(i)];
    if (!band.Parent) continue;
    const std::string place = APlace + "band " + std::to_string(i + 1) + ": ";
    // A child band may not be fixed, but "fixed": "none" is allowed.
    if (band.Fixed && *band.Fixed != TLayoutFixed::None)
      Fail(place, "\"fixed\" is for root bands (a child band goes with its root band)");
    if (inCycle[static_cast<size_t>(i)]) Fail(place, "\"band\" puts the band inside itself");
  }
  // How deep each band sits (a root band: 1), each band walked once.  The
  // view lays its band tree out level by level on the call stack, so the
  // depth is bounded: a deeper tree is refused here rather than crashing.
  std::vector<int> depth(static_cast<size_t>(count), 0);
  for (int i = 0; i < count; ++i) {
    path.clear();
    int at = i;
    // Walks up until it meets a band whose depth is known or passes a root, then fills the depths
    // on the way down.
    while (at >= 0 && depth[static_cast<size_t>(at)] == 0) {
      path.push_back(at);
      at = parent[static_cast<size_t>(at)];
    }
    // With band 2 under 1 and 1 under root 0, the walks from 0, 1 and 2 give depths 1, 2 and 3,
    // each found once.
    int level = at >= 0 ? depth[static_cast<size_t>(at)] : 0;
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
      depth[static_cast<size_t>(*it)] = ++level;
      // Fails at the first band deeper than MaxBandDepth.
      if (level > MaxBandDepth)
        Fail(APlace + "band " + std::to_string(*it + 1) + ": ",
             "\"band\": bands nest at most " + std::to_string(MaxBandDepth) + " deep");
    }
  }
  // Column band references are checked last, against the same names and count; ApplyBands relies
  // on these checks.
  for (size_t c = 0; c < ALayout.Columns.size(); ++c)
    if (ALayout.Columns[c].Band) find(*ALayout.Columns[c].Band, APlace + "column " + std::to_string(c + 1) + ": ");
}

void TLayoutReader::Chart(const json& ADoc, const std::string& APlace, TLayout& ALayout) const {
  static const char* const chartKeys[] = {"category", "series", "diagram", "title", "legend", "size"};
  // A layout that is not a chart may not carry any chart key.
  if (ALayout.View != TLayoutViewKind::Chart) {
    for (const char* key : chartKeys)
      if (ADoc.contains(key)) Fail(APlace, Key(key) + " is for chart views only (give \"view\": \"chart\")");
    return;
  }
  // A chart layout may carry only "view" and the chart keys.
  for (auto it = ADoc.begin(); it != ADoc.end(); ++it)
    if (it.key() != "view" && std::find(std::begin(chartKeys), std::end(chartKeys), it.key()) == std::end(chartKeys))
      Fail(APlace, Key(it.key()) + " is not for chart views (this layout has \"view\": \"chart\"; give \"category\", "
                   "\"series\", \"diagram\", \"title\", \"legend\" and \"size\")");
  TLayoutChart& chart = ALayout.Chart;
  for (auto it = ADoc.begin(); it != ADoc.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "category") {
      chart.Category = Text(v, APlace, k);
      if (chart.Category.empty()) Fail(APlace, "\"category\" must name a field");
    }
    if (k == "series") {
      if (!v.is_array()) Fail(APlace, "\"series\" must be a list");
      // Set even for an empty list, which gives the chart no series instead of the numeric fields.
      chart.HasSeries = true;
      int number = 0;
      for (const json& item : v) {
        const std::string place = APlace + "series " + std::to_string(++number) + ": ";
        Object(item, place, "a series");
        Keys(item, place, {"field", "caption"});
        // Each series needs a non-empty field. Whether the field exists is checked when the layout
        // is applied.
        if (!item.contains("field")) Fail(place, "\"field\" is missing");
        TLayoutChartSeries series;
        series.Field = Text(item["field"], place, "field");
        if (series.Field.empty()) Fail(place, "\"field\" must name a field");
        if (item.contains("caption")) series.Caption = Text(item["caption"], place, "caption");
        chart.Series.push_back(series);
      }
    }
    if (k == "diagram")
      chart.Diagram = Choice<TcxGridChartDiagramKind>(
          v, APlace, k, {{"column", cdkColumn}, {"bar", cdkBar}, {"line", cdkLine}, {"area", cdkArea}, {"pie", cdkPie}});
    if (k == "title") chart.Title = Text(v, APlace, k);
    if (k == "legend")
      chart.Legend = Choice<TcxGridChartLegendPosition>(
          v, APlace, k,
          {{"none", clpNone}, {"left", clpLeft}, {"top", clpTop}, {"right", clpRight}, {"bottom", clpBottom}});
    if (k == "size") {
      const std::string place = APlace + "size: ";
      Object(v, place, "\"size\"");
      Keys(v, place, {"width", "height"});
      // Width and height each run from 1 to 10000; a missing one keeps the view's own size.
      if (v.contains("width")) chart.Width = Int(v["width"], place, "width", 1, 10000);
      if (v.contains("height")) chart.Height = Int(v["height"], place, "height", 1, 10000);
    }
  }
}

// Card layouts refuse the table keys. Every other layout refuses rows and card slots, and table
// layouts also refuse the band keys. A banded layout passes the remaining checks.
void TLayoutReader::CheckViewKind(const TLayout& ALayout, const std::string& APlace) const {
  static const char* const cardSlots[] = {"cardBorder",        "captionRow",     "categoryRow",
                                          "categorySeparator", "layerSeparator", "rowCaption"};
  if (ALayout.View == TLayoutViewKind::Card) {
    const std::string only = " is not for card views (this layout has \"view\": \"card\"; give \"rows\" and "
                             "\"cardOptions\")";
    // HasBands, HasColumns and HasRows mean that the key was given, even with an empty list.
    if (ALayout.HasBands) Fail(APlace, "\"bands\"" + only);
    if (ALayout.HasColumns) Fail(APlace, "\"columns\"" + only);
    if (!ALayout.FooterSummaries.empty() || !ALayout.GroupSummaries.empty()) Fail(APlace, "\"summaries\"" + only);
    if (ALayout.Preview) Fail(APlace, "\"preview\"" + only);
    if (ALayout.Detail) Fail(APlace, "\"detail\"" + only);
    // Card layouts keep the slots shared with tables: background, content, contentEven and
    // contentOdd.
    for (const char* slot : {"footer", "group", "groupSummary", "header", "preview", "bandHeader", "bandBackground"})
      if (ALayout.ViewStyles.count(slot)) Fail(APlace + "viewStyles: ", Key(slot) + only);
    return;
  }
  const std::string cardOnly = " is for card views only (give \"view\": \"card\")";
  if (ALayout.HasRows) Fail(APlace, "\"rows\"" + cardOnly);
  for (const char* slot : cardSlots)
    if (ALayout.ViewStyles.count(slot)) Fail(APlace + "viewStyles: ", Key(slot) + cardOnly);
  if (ALayout.View != TLayoutViewKind::Table) return;
  const std::string only = " is for banded views only (this layout has \"view\": \"table\")";
  if (ALayout.HasBands) Fail(APlace, "\"bands\"" + only);
  if (ALayout.Options.BandHeaders) Fail(APlace + "options: ", "\"bandHeaders\"" + only);
  for (const char* slot : {"bandHeader", "bandBackground"})
    if (ALayout.ViewStyles.count(slot)) Fail(APlace + "viewStyles: ", Key(slot) + only);
  for (size_t c = 0; c < ALayout.Columns.size(); ++c) {
    const TLayoutColumn& column = ALayout.Columns[c];
    const std::string place = APlace + "column " + std::to_string(c + 1) + ": ";
    if (column.Band) Fail(place, "\"band\"" + only);
    if (column.Row) Fail(place, "\"row\"" + only);
    if (column.LineCount) Fail(place, "\"lineCount\"" + only);
  }
}

TLayout TLayoutReader::Layout(const json& ADoc, const std::string& APlace, bool AAllowDetail) const {
  // The keys of every view kind are allowed here. Chart and CheckViewKind then refuse those that
  // do not fit the layout's view.
  Keys(ADoc, APlace,
       {"view", "options", "styles", "viewStyles", "bands", "columns", "summaries", "preview", "detail", "cardOptions",
        "rows", "category", "series", "diagram", "title", "legend", "size"});
  TLayout layout;
  // A chart view has keys of its own and none of the others'.
  if (ADoc.contains("view")) layout.View = Choice(ADoc["view"], APlace, "view", ViewKinds);
  Chart(ADoc, APlace, layout);
  // A chart layout carries only its chart fields; styles, columns and the rest are not read.
  if (layout.View == TLayoutViewKind::Chart) return layout;
  // Styles first: the other parts refer to them by name.
  if (ADoc.contains("styles")) {
    // Read before the other keys because slots refer to styles by name and are checked against
    // this map.
    Object(ADoc["styles"], APlace, "\"styles\"");
    for (auto it = ADoc["styles"].begin(); it != ADoc["styles"].end(); ++it)
      layout.Styles[it.key()] = Style(it.value(), APlace + "style \"" + it.key() + "\": ");
  }
  for (auto it = ADoc.begin(); it != ADoc.end(); ++it) {
    const std::string& k = it.key();
    const json& v = it.value();
    if (k == "view")
      layout.View = Choice(v, APlace, k, ViewKinds);
    if (k == "options") layout.Options = Options(v, APlace + "options: ");
    if (k == "viewStyles")
      layout.ViewStyles = Slots(v, APlace + "viewStyles: ",
                                {"background", "content", "contentEven", "contentOdd", "footer", "group",
                                 "groupSummary", "header", "preview", "bandHeader", "bandBackground", "cardBorder",
                                 "captionRow", "categoryRow", "categorySeparator", "layerSeparator", "rowCaption"},
                                layout.Styles);
    if (k == "bands") {
      // A banded view shows only the columns in its bands, so an empty list is refused.
      if (!v.is_array() || v.empty())
        Fail(APlace,
             "\"bands\" must be a list of at least one band (a banded view shows only the columns in its bands)");
      layout.HasBands = true;
      int number = 0;
      for (const json& item : v)
        layout.Bands.push_back(Band(item, APlace + "band " + std::to_string(++number) + ": ", layout.Styles));
    }
    if (k == "columns") {
      if (!v.is_array()) Fail(APlace, "\"columns\" must be a list");
      layout.HasColumns = true;
      int number = 0;
      for (const json& item : v)
        layout.Columns.push_back(Column(item, APlace + "column " + std::to_string(++number) + ": ", layout.Styles));
    }
    if (k == "summaries") {
      const std::string place = APlace + "summaries: ";
      Object(v, APlace, "\"summaries\"");
      Keys(v, place, {"footer", "group"});
      // Each summary list goes into its own vector, and the places read "footer summary 2: " or
      // "group summary 1: ", as ApplySummaries' do.
      for (auto s = v.begin(); s != v.end(); ++s) {
        const bool group = s.key() == "group";
        if (!s.value().is_array()) Fail(place, Key(s.key()) + " must be a list");
        int number = 0;
        for (const json& item : s.value())
          (group ? layout.GroupSummaries : layout.FooterSummaries)
              .push_back(Summary(item, APlace + s.key() + " summary " + std::to_string(++number) + ": ", group));
      }
    }
    if (k == "preview") layout.Preview = Preview(v, APlace + "preview: ");
    if (k == "cardOptions") layout.CardOptions = CardOptions(v, APlace + "cardOptions: ");
    if (k == "rows") {
      if (!v.is_array()) Fail(APlace, "\"rows\" must be a list");
      layout.HasRows = true;
      int number = 0;
      for (const json& item : v)
        layout.Rows.push_back(CardRow(item, APlace + "row " + std::to_string(++number) + ": ", layout.Styles));
    }
    if (k == "detail") {
      // A detail level cannot hold a detail of its own.
      if (!AAllowDetail) Fail(APlace, "\"detail\": a detail level has no detail level of its own");
      layout.Detail = Detail(v, APlace + "detail: ");
    }
  }
  // "options" belongs to table and banded views and "cardOptions" to card views.
  if (layout.View == TLayoutViewKind::Card && ADoc.contains("options"))
    Fail(APlace, "\"options\" is not for card views (this layout has \"view\": \"card\"; give \"cardOptions\")");
  if (layout.View != TLayoutViewKind::Card && ADoc.contains("cardOptions"))
    Fail(APlace, "\"cardOptions\" is for card views only (give \"view\": \"card\")");
  // The view-kind checks come first, so a band key in a table layout fails with the view message
  // before its references are resolved.
  CheckViewKind(layout, APlace);
  CheckBandRefs(layout, APlace);
  CheckCategoryRefs(layout, APlace);
  return layout;
}

}  // namespace

namespace {

// "line L, column C: " of the first place where ANeedle stands in AText.
std::string PlaceOf(const std::string& AText, const std::string& ANeedle) {
  // An empty needle, or one not found, gives no place at all.
  size_t at = ANeedle.empty() ? std::string::npos : AText.find(ANeedle);
  if (at == std::string::npos) return std::string();
  size_t line = 1, lineStart = 0;
  for (size_t i = 0; i < at; ++i)
    if (AText[i] == '\n') {
      ++line;
      lineStart = i + 1;
    }
  return "line " + std::to_string(line) + ", column " + std::to_string(at - lineStart + 1) + ": ";
}

// Parses the JSON text; a key given twice in one object is an error naming
// the key and the object's place as the other messages name it (JSON
// readers would silently keep the last).
json ParseJson(const std::string& AText, const TLayoutReader& AReader) {
  // One frame per open object or list: the key it stands under, and for a
  // list the number of its items so far, for an object its keys.
  struct TFrame {
    // The key this object or list stands under; empty for the root and for list items.
    std::string Key;
    bool List = false;
    // For a list, how many items have started so far, which is also the number, from 1, of the
    // current item.
    int Items = 0;
    // The keys seen so far in this object, for the duplicate check.
    std::set<std::string> Keys;
  };
  std::vector<TFrame> frames;
  // Cleared once its value starts, so that unkeyed list items can be told apart.
  std::string lastKey;
  // "column 2: ", "band 1: ", "style \"a\": ", "options: ", ...
  auto place = [&frames]() {
    std::string text;
    // Frame 0 is the root object and adds nothing; each deeper frame adds a piece built as the
    // reader builds its places.
    for (size_t i = 1; i < frames.size(); ++i) {
      const TFrame& frame = frames[i];
      const TFrame& outer = frames[i - 1];
      if (outer.List) {
        // Items of "columns" and "bands" read "column N: " and "band N: ". Items of any other list
        // read "<key> summary N: ", which fits the "footer" and "group" lists.
        std::string item = outer.Key == "columns" ? "column" : outer.Key == "bands" ? "band" : outer.Key + " summary";
        text += item + " " + std::to_string(outer.Items) + ": ";
      } else if (!frame.List && i >= 2 && outer.Key == "styles") {
        text += "style \"" + frame.Key + "\": ";
      } else if (frame.Key == "styles" && i + 1 < frames.size()) {
        // named by the style inside it
      } else if (!frame.List && !frame.Key.empty()) {
        // Other objects add "key: ", e.g. "options: ".
        text += frame.Key + ": ";
      }
    }
    return text;
  };
  auto callback = [&](int, json::parse_event_t AEvent, json& AParsed) {
    switch (AEvent) {
      case json::parse_event_t::object_start:
      case json::parse_event_t::array_start:
        // A nested object or list standing in a list is an item of that list.
        if (!frames.empty() && frames.back().List) ++frames.back().Items;
        // The new frame takes the key before it; lastKey is cleared so that values inside are not
        // taken as keyed.
        frames.push_back(TFrame{lastKey, AEvent == json::parse_event_t::array_start, 0, {}});
        lastKey.clear();
        break;
      case json::parse_event_t::object_end:
      case json::parse_event_t::array_end:
        if (!frames.empty()) frames.pop_back();
        break;
      case json::parse_event_t::key:
        lastKey = AParsed.get<std::string>();
        // Fails at once on a key repeated in the same object: "width" twice in the second column
        // gives "column 2: the key \"width\" is given twice".
        if (!frames.empty() && !frames.back().Keys.insert(lastKey).second)
          AReader.Fail(place(), "the key \"" + lastKey + "\" is given twice");
        break;
      case json::parse_event_t::value:
        // Scalar values in a list come with lastKey empty and count as items; a value after a key
        // only clears the key.
        if (!frames.empty() && frames.back().List && lastKey.empty()) ++frames.back().Items;
        lastKey.clear();
        break;
    }
    // Returning true keeps every value in the parsed document.
    return true;
  };
  try {
    return json::parse(AText, callback);
  } catch (const json::parse_error& e) {
    // The library's own message is kept inside the layout error.
    AReader.Fail("", std::string("not valid JSON (") + e.what() + ")");
  } catch (const json::out_of_range& e) {
    // A number too large for any number type: the reader names only the
    // number, so its place is looked up here.
    std::string what = e.what(), number;
    size_t open = what.find('\''), close = what.rfind('\'');
    // Takes the text between the first and the last single quote of the library's message as the
    // number. Without quotes the number stays empty, and PlaceOf then gives no place.
    if (open != std::string::npos && close > open) number = what.substr(open + 1, close - open - 1);
    // The place is the first spot in the file where that text appears.
    AReader.Fail(PlaceOf(AText, number), "the number " + number + " is too large");
  }
}

}  // namespace

const char* LayoutViewKindName(TLayoutViewKind AKind) {
  for (const auto& [name, kind] : ViewKinds)
    if (kind == AKind) return name;
  // A kind missing from ViewKinds gives an empty name.
  return "";
}

TLayout ParseLayout(const std::string& AText, const std::string& AName) {
  TLayoutReader reader(AName);
  json doc = ParseJson(AText, reader);
  // The top level must be an object; a list or a bare value fails. Only the top level may hold
  // "detail".
  if (!doc.is_object()) reader.Fail("", "the file must hold one JSON object");
  return reader.Layout(doc, "", true);
}

TLayout ReadLayoutFile(const std::string& AFileName) {
  // A folder gets its own message instead of "does not exist".
  if (DirectoryExists(AFileName)) throw Exception("layout " + AFileName + ": it is a folder");
  if (!FileExists(AFileName)) throw Exception("layout " + AFileName + ": the file does not exist");
  // The file's bytes are parsed as JSON text, and the file name given is the name every message
  // uses.
  return ParseLayout(ReadFileBytes(AFileName), AFileName);
}

}  // namespace kv::app
