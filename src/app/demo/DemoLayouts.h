// The demo's layout files: worked examples of the layout format
// (docs/layout.md) that the demo writes beside its exports and then uses, as
// `kvpublic export --layout` would.
#pragma once

#include <string>

namespace kv::app {

// The orders as a banded view: two bands ("订单", "商品与金额"), grouped by
// city, with group and footer summaries and styles of its own.
extern const char* const DemoOrdersLayout;
// The recent orders (view recent_orders) as masters with their order lines
// and product pictures as a detail level.
extern const char* const DemoOrderLinesLayout;

// The products as cards: a caption row with the product's number, a
// category row, then name, price and picture.
extern const char* const DemoProductCardsLayout;

// Sales by city as a column chart of two series (all orders, paid orders),
// and the GROUP BY query it is drawn from.
extern const char* const DemoSalesChartLayout;
extern const char* const DemoSalesByCityQuery;

// Writes a layout text to AFileName (UTF-8, replacing an earlier file);
// raises a stream error when the file cannot be written.
void WriteDemoLayout(const std::string& AFileName, const char* ALayout);

}  // namespace kv::app
