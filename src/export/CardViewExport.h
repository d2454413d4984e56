// The card view exporter, `TcxGridCardViewExport`, and the classes that
// hold its layout: `TcxExportCard` (one card), `TcxExportCardRow` (one card
// row inside a card) and `TcxExportCardLayoutBuilder` (groups a card's rows
// into layers and places them).
//
// The layout is computed here from the view's options, not taken from the
// screen.  Every exported record becomes a card: a frame CardBorderWidth
// wide in the card border style around the card's content area, which holds
// one area per row (indent, category separator, caption, data) and, between
// layers of rows, layer separators.  Cards run in columns of FCardsDown
// cards (ldHorizontal) or in rows of FCardsAcross cards (ldVertical); a
// separator strip follows every full column (or row) of cards.  The sheet
// keeps a margin of CardIndent pixels on every side.
//
// Two points where this exporter goes its own way for the sake of a sound
// sheet: a category row that begins a layer grows by the height of its
// separator, so the separator never eats into its text; and a row part that
// comes out empty (a caption as wide as the row leaves no room for data, a
// layer narrower than its separator) is not written, and a caption never
// reaches past its row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "export/GridCustomExport.h"
#include "gridpack/CardView.h"
#include "gridpack/CardViewRowLayout.h"

namespace kv {

class TcxGridCardViewExport;
class TcxGridCardViewViewInfo;
class TcxExportCard;

// One row of one card.  RowBounds is in sheet pixels once the card is built.
class TcxExportCardRow {
 public:
  bool HasSeparator = false;  // a category separator is drawn at the row's top
  TcxExportCard* Owner = nullptr;
  TRect RowBounds;
  int CaptionStyleIndex = 0;
  int CaptionWidth = 0;  // pixels from the row's left to the data
  int DataStyleIndex = 0;
  int IndentStyleIndex = 0;
  TcxGridCardViewRow* Row = nullptr;

  // Set when the row is made: whether it is indented and by how much, its
  // place in the row layout, its caption text and the caption's font.
  bool Indented = false;
  int IndentWidth = 0;
  TcxGridCardRowPlace Place;
  std::string CaptionText;
  TFont CaptionFont;

  // The parts of the row (empty rectangles for parts that have no room).
  TRect IndentBounds() const;
  TRect CaptionBounds() const;
  TRect DataBounds() const;
  TRect SeparatorBounds() const;
  // The width the row's caption needs: the indent when indented, plus the
  // caption's text width + 8 when the row shows caption and data.
  int MeasuredCaptionWidth() const;

 private:
  const TcxGridCardViewExport& Exporter() const;
  // The top of the parts below a separator.
  int PartsTop() const;
  // ALeft + AWidth, kept within the row.
  int RowX(int AOffset) const;
};

using TcxExportCardLayer = std::vector<std::unique_ptr<TcxExportCardRow>>;

// One card: its rectangle, its record and its rows in layers.
class TcxExportCard {
 public:
  TRect CardBounds;
  TcxCustomGridRecord* GridCard = nullptr;
  std::vector<TcxExportCardLayer> Layers;
  TcxGridCardViewExport* Owner = nullptr;

  // Layer separators: when the exporter draws them and the card has at
  // least 2 layers.
  bool HasLayerSeparators() const;
  // The strip after layer AIndex (rlHorizontal: below it across the card,
  // rlVertical: right of it down the card, both inside the border).
  TRect LayerSeparatorBounds(int AIndex) const;
  // The content area: the card inside its border.
  TRect InnerBounds() const;
};

// Builds the layers of one card and places its rows.
class TcxExportCardLayoutBuilder {
 public:
  explicit TcxExportCardLayoutBuilder(TcxGridCardViewExport* AOwner) : Owner(AOwner) {}
  virtual ~TcxExportCardLayoutBuilder() = default;

  // The key that groups rows into a layer: the row's line (rlHorizontal) or
  // its column (rlVertical) in the row layout.
  virtual int LayerKey(const TcxGridCardRowPlace& APlace);
  // Walks RowList, starting a new layer whenever the key changes, then marks
  // the category separators.
  virtual void BuildLayers();
  // Builds ACard (its CardBounds top left and width set): its layers, the
  // rows' rectangles and the card's bottom.
  void Build(TcxExportCard& ACard);

  std::vector<TcxGridCardRowPlace> RowList;  // the rows a card shows, in the card's order
  TcxGridCardViewExport* Owner;
  TcxExportCard* Card = nullptr;

 protected:
  // Makes the export row of a layout place, with its styles and height.
  std::unique_ptr<TcxExportCardRow> NewRow(const TcxGridCardRowPlace& APlace);
  void MarkCategorySeparators();
  void PlaceHorizontalLayers();
  void PlaceVerticalLayers();
};

class TcxGridCardViewExport : public TcxGridCustomExport {
 public:
  using TcxGridCustomExport::TcxGridCustomExport;

  static TcxGridExportClass Class();

  // What the layout classes read.
  TcxGridCardView* CardView() const { return static_cast<TcxGridCardView*>(FView); }
  const TcxGridCardViewOptionsView& Options() const { return CardView()->OptionsView; }
  int CardWidthValue() const { return FCardWidth; }
  int ColumnSpacing() const;
  int RowSpacing() const;
  bool DrawsLayerSeparators() const { return FDrawsLayerSeparators; }
  int CardsAcross() const { return FCardsAcross; }
  int CardsDown() const { return FCardsDown; }
  int CardCount() const { return static_cast<int>(FExportCards.size()); }
  const TcxExportCard& Cards(int AIndex) const { return *FExportCards[static_cast<size_t>(AIndex)]; }

 protected:
  // Card counts, the cards and the separator strips, caption widths, the
  // boundaries of every card, and the right and bottom margins.
  void LayOut() override;
  // The base's cells, then every card (border, content, rows, layer
  // separators) and the separator strips between cards.
  void WriteCells() override;
  // Drops the layout, then the base's AfterBuild.
  void AfterBuild() override;
  // The base style, then the fills of the separators and the card border.
  void RegisterBaseStyle() override;
  // A record-list provider gets one row per card (WriteRecordList) with the
  // card's visible rows as its fields, category rows left out.
  bool WritesRecordList() const override { return true; }
  std::vector<TcxCustomGridTableItem*> RecordListItems() const override;

  // Builds the card of a record at (AX, AY) and keeps it.
  TcxExportCard& BuildCard(TcxCustomGridRecord* ARecord, int AX, int AY);
  // Adds a separator strip starting at APosition.
  void AddCardSeparator(int APosition);
  void CalculateCaptionWidths();
  void AddCardBoundaries(const TcxExportCard& ACard);
  void WriteCard(const TcxExportCard& ACard);
  // The view's layout object as a card view layout object.
  TcxGridCardViewViewInfo* CardViewInfo();

  int FCardBorderStyleIndex = 0;
  std::unique_ptr<TcxExportScale> FCardSeparators;
  int FCardSeparatorStyleIndex = 0;
  int FCategorySeparatorStyleIndex = 0;
  int FCardsAcross = 1;
  int FLayerSeparatorStyleIndex = 0;
  std::unique_ptr<TcxExportCardLayoutBuilder> FLayoutBuilder;
  int FCardsDown = 1;
  std::vector<std::unique_ptr<TcxExportCard>> FExportCards;

 private:
  friend class TcxExportCardLayoutBuilder;
  int FCardWidth = 0;
  bool FDrawsLayerSeparators = false;
  // A layout object made here when the given one is not a card view's.
  std::unique_ptr<TcxCustomGridTableViewInfo> FOwnViewInfo;
};

}  // namespace kv
