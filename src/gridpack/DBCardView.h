// Data-bound card views: rows bound to dataset fields by name, and the view
// whose data controller reads a dataset through a data source.
#pragma once

#include <string>

#include "gridpack/CardView.h"
#include "gridpack/DBTableView.h"

namespace kv {

class TcxGridDBCardViewRow : public TcxGridCardViewRow {
 public:
  TcxGridItemDBDataBinding* DataBinding() const;
  std::string ValueDisplayText(const Variant& AValue) const override;

 protected:
  friend class TcxGridDBCardView;
  explicit TcxGridDBCardViewRow(TcxGridCardView* AGridView);
};

class TcxGridDBCardView : public TcxGridCardView {
 public:
  explicit TcxGridDBCardView(TComponent* AOwner = nullptr);

  TcxGridDBDataController* DataController() const;
  TcxGridDBCardViewRow* Rows(int AIndex) const;
  TcxGridDBCardViewRow* CreateRow();
  // The first row bound to the field named AFieldName (case of A to Z
  // ignored); nullptr when none.
  TcxGridDBCardViewRow* GetRowByFieldName(const std::string& AFieldName) const;

 protected:
  std::unique_ptr<TcxGridCardViewRow> NewRow() override;
  std::unique_ptr<TcxCustomGridView> NewInstance() const override;
};

}  // namespace kv
