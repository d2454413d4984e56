// Data-bound chart views: the categories and every series read a field of
// the view's dataset, named by their data binding; the records are the
// dataset's, in its order (the data controller of the data-bound grid views).
#pragma once

#include <memory>
#include <string>

#include "gridpack/ChartView.h"

namespace kv {

class TField;
class TcxGridDBDataController;

// Binds a chart item to the field of the view's dataset named `FieldName`.
class TcxGridDBChartItemDataBinding {
 public:
  explicit TcxGridDBChartItemDataBinding(const TcxGridChartItem* AItem) : FItem(AItem) {}
  std::string FieldName;
  // The field of the view's dataset (case of A to Z ignored); nullptr when
  // the view has no open dataset or the dataset has no such field.
  TField* Field() const;

 private:
  const TcxGridChartItem* FItem;
};

class TcxGridDBChartCategories : public TcxGridChartCategories {
 public:
  explicit TcxGridDBChartCategories(TcxGridChartView* AGridView)
      : TcxGridChartCategories(AGridView), FDataBinding(this) {}
  TcxGridDBChartItemDataBinding* DataBinding() { return &FDataBinding; }
  const TcxGridDBChartItemDataBinding* DataBinding() const { return &FDataBinding; }

 private:
  TcxGridDBChartItemDataBinding FDataBinding;
};

class TcxGridDBChartSeries : public TcxGridChartSeries {
 public:
  TcxGridDBChartItemDataBinding* DataBinding() { return &FDataBinding; }
  const TcxGridDBChartItemDataBinding* DataBinding() const { return &FDataBinding; }
  // The field's display name; without a field, its name; without a name,
  // "Series N".
  std::string DefaultDisplayText() const override;

 protected:
  friend class TcxGridDBChartView;
  TcxGridDBChartSeries(TcxGridChartView* AGridView, int ADataIndex)
      : TcxGridChartSeries(AGridView, ADataIndex), FDataBinding(this) {}

 private:
  TcxGridDBChartItemDataBinding FDataBinding;
};

class TcxGridDBChartView : public TcxGridChartView {
 public:
  explicit TcxGridDBChartView(TComponent* AOwner = nullptr);

  TcxGridDBDataController* DataController() const;
  TcxGridDBChartCategories* Categories() const {
    return static_cast<TcxGridDBChartCategories*>(TcxGridChartView::Categories());
  }
  TcxGridDBChartSeries* Series(int AIndex) const {
    return static_cast<TcxGridDBChartSeries*>(TcxGridChartView::Series(AIndex));
  }
  TcxGridDBChartSeries* CreateSeries() { return static_cast<TcxGridDBChartSeries*>(TcxGridChartView::CreateSeries()); }

  // The field's value of the record (null for an item without a field).
  Variant GetItemValue(int ARecordIndex, const TcxGridChartItem* AItem) const override;
  // The category field's display text of the record.
  std::string GetCategoryDisplayText(int ARecordIndex) const override;

 protected:
  std::unique_ptr<TcxGridChartSeries> NewSeries(int ADataIndex) override;

 private:
  const TcxGridDBChartItemDataBinding* BindingOf(const TcxGridChartItem* AItem) const;
};

}  // namespace kv
