// Data-bound card views and their rows.
#include "gridpack/DBCardView.h"

#include "platform/system/Files.h"

namespace kv {

// Every data-bound row installs a dataset-field binding in place of the base one. DataBinding
// below relies on that binding when it casts without checking.
TcxGridDBCardViewRow::TcxGridDBCardViewRow(TcxGridCardView* AGridView) : TcxGridCardViewRow(AGridView) {
  SetDataBinding(std::make_unique<TcxGridItemDBDataBinding>(this));
}

// The static cast rests on the binding installed by the constructor.
TcxGridItemDBDataBinding* TcxGridDBCardViewRow::DataBinding() const {
  return static_cast<TcxGridItemDBDataBinding*>(TcxGridCardViewRow::DataBinding());
}

// Uses the same text as a data-bound table column: the bound numeric or date-time field's
// DisplayFormat when it has one, else the editor's display text.
std::string TcxGridDBCardViewRow::ValueDisplayText(const Variant& AValue) const {
  return DBItemValueDisplayText(*this, AValue);
}

TcxGridDBCardView::TcxGridDBCardView(TComponent* AOwner)
    : TcxGridCardView(AOwner, std::make_unique<TcxGridDBDataController>()) {}

TcxGridDBDataController* TcxGridDBCardView::DataController() const {
  return static_cast<TcxGridDBDataController*>(TcxGridCardView::DataController());
}

// Every row this view makes is a data-bound row, which the static casts in Rows and CreateRow
// depend on.
std::unique_ptr<TcxGridCardViewRow> TcxGridDBCardView::NewRow() {
  return std::unique_ptr<TcxGridCardViewRow>(new TcxGridDBCardViewRow(this));
}

std::unique_ptr<TcxCustomGridView> TcxGridDBCardView::NewInstance() const {
  return std::make_unique<TcxGridDBCardView>();
}

TcxGridDBCardViewRow* TcxGridDBCardView::Rows(int AIndex) const {
  return static_cast<TcxGridDBCardViewRow*>(TcxGridCardView::Rows(AIndex));
}

TcxGridDBCardViewRow* TcxGridDBCardView::CreateRow() {
  return static_cast<TcxGridDBCardViewRow*>(TcxGridCardView::CreateRow());
}

// Linear scan in row order, so the first match wins. Rows whose binding is not data-bound are
// skipped, so they never match.
TcxGridDBCardViewRow* TcxGridDBCardView::GetRowByFieldName(const std::string& AFieldName) const {
  for (int i = 0; i < RowCount(); ++i) {
    TcxGridItemDBDataBinding* binding = DBDataBindingOf(Rows(i));
    if (binding && SameTextAscii(binding->FieldName, AFieldName)) return Rows(i);
  }
  return nullptr;
}

}  // namespace kv
