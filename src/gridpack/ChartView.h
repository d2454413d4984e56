// Chart views: a view that shows the records of its data as a diagram.
//
// A `TcxGridChartView` has one category item (each record's category value
// names a place on the category axis: a group of columns, a point of a line,
// a slice of a pie) and any number of series (each record's series value is
// a number drawn at its category).  The diagram kind says how: columns
// (upright bars, the default), bars (lying bars), lines, areas or pies (one
// pie per series, a slice per category).  Around the diagram go the title,
// the legend (series captions with their colours; categories for pies) and
// the value axis with its gridlines and tick labels.  Series take their
// colours from a fixed palette by their index; a pie's slices from the same
// palette by their category.
//
// The view draws itself at its own size (`Width` x `Height`) on a canvas:
// `PaintTo` on any canvas, `CreatePicture` as a new bitmap.  Where every part
// goes is computed by `TcxGridChartViewInfo` (ChartViewInfo.h) from the text
// metrics model, so it can be predicted and tested.
//
// The plain view holds its values in its own data controller
// (`TcxGridChartDataController`: the host sets them per record and item);
// the data-bound view (DBChartView.h) reads them from dataset fields.
// Values that are null or not numbers are not drawn (a gap in a line, no
// column, no slice) and count as 0 where a number is needed.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "gridpack/DataController.h"
#include "gridpack/GridView.h"
#include "platform/graphics/Fonts.h"
#include "platform/graphics/Graphics.h"
#include "platform/system/Types.h"
#include "platform/system/Variant.h"

namespace kv {

class TBitmap;
class TCanvas;
class TcxGridChartView;

enum TcxGridChartDiagramKind { cdkColumn, cdkBar, cdkLine, cdkArea, cdkPie };
enum TcxGridChartLegendPosition { clpNone, clpLeft, clpTop, clpRight, clpBottom };

// The number of colours of the chart palette, and colour AIndex of it
// (taken round when AIndex is past the end; negative counts as 0).
constexpr int cxChartPaletteCount = 10;
TColor ChartPaletteColor(int AIndex);

// A number drawn for a value: integers, floats, currency, decimals and
// Booleans are numbers; texts that read as numbers too.  False for null,
// empty and everything else.
bool ChartValueToNumber(const Variant& AValue, double& ANumber);

// The category item or a series of a chart.
class TcxGridChartItem {
 public:
  virtual ~TcxGridChartItem() = default;
  TcxGridChartItem(const TcxGridChartItem&) = delete;
  TcxGridChartItem& operator=(const TcxGridChartItem&) = delete;

  TcxGridChartView* GridView() const { return FGridView; }
  // Where a plain chart keeps this item's values (stable for the item's life).
  int DataIndex() const { return FDataIndex; }

  // The caption; empty: the default one.
  std::string DisplayText;
  virtual std::string DefaultDisplayText() const = 0;
  // DisplayText, or the default when it is empty.
  std::string GetDisplayText() const { return DisplayText.empty() ? DefaultDisplayText() : DisplayText; }

 protected:
  TcxGridChartItem(TcxGridChartView* AGridView, int ADataIndex) : FGridView(AGridView), FDataIndex(ADataIndex) {}

 private:
  TcxGridChartView* FGridView;
  int FDataIndex;
};

// The categories: one per chart, its value per record names the record's
// place on the category axis.
class TcxGridChartCategories : public TcxGridChartItem {
 public:
  explicit TcxGridChartCategories(TcxGridChartView* AGridView) : TcxGridChartItem(AGridView, 0) {}
  // "Category".
  std::string DefaultDisplayText() const override;
};

class TcxGridChartSeries : public TcxGridChartItem {
 public:
  // The series' place in its view's list.
  int Index() const;
  // The palette colour of its index.
  TColor Color() const { return ChartPaletteColor(Index()); }
  // "Series N", N its index + 1.
  std::string DefaultDisplayText() const override;

 protected:
  friend class TcxGridChartView;
  TcxGridChartSeries(TcxGridChartView* AGridView, int ADataIndex) : TcxGridChartItem(AGridView, ADataIndex) {}
};

struct TcxGridChartTitle {
  std::string Text;  // empty: no title line
  TFont Font = [] {
    TFont f;
    f.Size = 12;
    f.Style = fsBold;
    return f;
  }();
};

struct TcxGridChartLegend {
  TcxGridChartLegendPosition Position = clpRight;
  TFont Font;
};

struct TcxGridChartValueAxis {
  bool Gridlines = true;   // a line across the diagram at every tick
  bool TickLabels = true;  // the tick values beside the axis
  TFont Font;
};

// The controller of plain chart views: the host sets the record count and
// every record's values by item.
class TcxGridChartDataController : public TcxCustomDataController {
 public:
  // Changes the number of records; new records hold nulls.
  void SetRecordCount(int ACount);
  // Appends a record of nulls; returns its index.
  int AppendRecord();
  // Sets or reads a record's value for a chart item (list-index error for a
  // record out of range; null for an item that was never set).
  void SetChartValue(int ARecordIndex, const TcxGridChartItem* AItem, const Variant& AValue);
  Variant GetChartValue(int ARecordIndex, const TcxGridChartItem* AItem) const;

 protected:
  int LoadRecords() override { return static_cast<int>(FValues.size()); }
  // A chart has no table items: nothing to answer for them.
  Variant DoGetValue(int, const TcxCustomGridTableItem*) const override { return Variant::Null(); }
  std::string DoGetDisplayText(int, const TcxCustomGridTableItem*) const override { return std::string(); }

 private:
  std::vector<std::vector<Variant>> FValues;  // per record, by the item's DataIndex
};

class TcxGridChartView : public TcxCustomGridView {
 public:
  explicit TcxGridChartView(TComponent* AOwner = nullptr);
  ~TcxGridChartView() override;

  TcxGridChartCategories* Categories() const { return FCategories.get(); }
  int SeriesCount() const { return static_cast<int>(FSeries.size()); }
  // The series at AIndex (list-index error when out of range).
  TcxGridChartSeries* Series(int AIndex) const;
  // Adds a series at the end.
  TcxGridChartSeries* CreateSeries();
  void DeleteSeries(int AIndex);
  int IndexOfSeries(const TcxGridChartSeries* ASeries) const;

  TcxGridChartDiagramKind DiagramKind = cdkColumn;
  TcxGridChartTitle Title;
  TcxGridChartLegend Legend;
  TcxGridChartValueAxis ValueAxis;
  // Category labels.
  TFont Font;

  // The size the chart is drawn at (at least 1 x 1; 480 x 320 at first).
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  void SetSize(int AWidth, int AHeight);

  // --- Data ---------------------------------------------------------------
  // The records of the data controller, in its order.
  int RecordCount() const;
  Variant GetCategoryValue(int ARecordIndex) const { return GetItemValue(ARecordIndex, FCategories.get()); }
  Variant GetSeriesValue(int ARecordIndex, const TcxGridChartSeries* ASeries) const {
    return GetItemValue(ARecordIndex, ASeries);
  }
  // The text a category value is labelled with.
  virtual std::string GetCategoryDisplayText(int ARecordIndex) const;
  // A record's value for an item (list-index error for a record out of
  // range; null for a null item).
  virtual Variant GetItemValue(int ARecordIndex, const TcxGridChartItem* AItem) const;

  // --- Drawing ------------------------------------------------------------
  // Draws the chart with its top-left corner at (AX, AY) of ACanvas, at the
  // view's size.
  void PaintTo(TCanvas& ACanvas, int AX, int AY) const;
  // A new bitmap of the view's size with the chart drawn on it.
  std::unique_ptr<TBitmap> CreatePicture() const;

 protected:
  // For subclasses with a controller and categories of their own.
  TcxGridChartView(TComponent* AOwner, std::unique_ptr<TcxCustomDataController> ADataController);
  // Sets the categories (subclasses, in their constructor).
  void SetCategories(std::unique_ptr<TcxGridChartCategories> ACategories) { FCategories = std::move(ACategories); }
  // A new series of the view's series class.
  virtual std::unique_ptr<TcxGridChartSeries> NewSeries(int ADataIndex);

 private:
  std::unique_ptr<TcxGridChartCategories> FCategories;
  std::vector<std::unique_ptr<TcxGridChartSeries>> FSeries;
  int FNextDataIndex = 1;  // 0 is the categories'
  int FWidth = 480;
  int FHeight = 320;
};

}  // namespace kv
