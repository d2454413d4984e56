// The texts of the demo's layout files and their writing.
#include "app/demo/DemoLayouts.h"

#include "platform/system/Streams.h"

namespace kv::app {

// The styles are named locally: "viewStyles" maps the view's parts to entries of "styles", and a
// column's own "styles" names one for a single part of that column. Amount's content uses "money",
// which nothing else refers to. The city column is hidden but has groupIndex 0, so rows are
// grouped by city without a visible city column. Every "column" in the summaries names a field
// from "columns". The currency format has a second section after the semicolon, with a minus sign,
// for negative values.
const char* const DemoOrdersLayout = R"({
  "view": "banded",
  "collation": "zh",
  "options": {
    "header": true,
    "bandHeaders": true,
    "footer": true,
    "groupByBox": true,
    "groupFooters": "invisible",
    "gridLines": "both",
    "gridLineColor": "#A6A6A6"
  },
  "styles": {
    "band":    { "color": "#1F4E79", "textColor": "#FFFFFF", "font": { "name": "黑体", "size": 11, "bold": true } },
    "header":  { "color": "#DDEBF7", "textColor": "#1F4E79", "font": { "name": "宋体", "size": 9, "bold": true } },
    "content": { "color": "#FFFFFF", "textColor": "#000000", "font": { "name": "宋体", "size": 9 } },
    "group":   { "color": "#FFF2CC", "textColor": "#7F6000", "font": { "name": "宋体", "size": 9, "bold": true } },
    "footer":  { "color": "#E2EFDA", "textColor": "#375623", "font": { "name": "宋体", "size": 9, "bold": true } },
    "money":   { "color": "#FFFFFF", "textColor": "#C00000", "font": { "name": "宋体", "size": 9 } }
  },
  "viewStyles": {
    "bandHeader": "band",
    "header": "header",
    "content": "content",
    "group": "group",
    "footer": "footer"
  },
  "bands": [
    { "name": "order", "caption": "订单" },
    { "name": "goods", "caption": "商品与金额" }
  ],
  "columns": [
    { "field": "city", "caption": "城市", "band": "order", "width": 70, "visible": false, "groupIndex": 0 },
    { "field": "order_no", "caption": "订单号", "band": "order", "width": 100 },
    { "field": "order_date", "caption": "下单日期", "band": "order", "width": 80 },
    { "field": "customer", "caption": "客户", "band": "order", "width": 70 },
    { "field": "product", "caption": "商品", "band": "goods", "width": 150 },
    { "field": "qty", "caption": "数量", "band": "goods", "width": 50 },
    { "field": "unit_price", "caption": "单价", "band": "goods", "width": 90,
      "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" } },
    { "field": "amount", "caption": "金额", "band": "goods", "width": 160,
      "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" },
      "styles": { "content": "money" } }
  ],
  "summaries": {
    "footer": [
      { "column": "order_no", "kind": "count", "format": "共 0 笔" },
      { "column": "qty", "kind": "sum", "format": "0" },
      { "column": "amount", "kind": "sum", "format": "合计 ￥,0.00" }
    ],
    "group": [
      { "column": "order_no", "kind": "count", "format": "0 笔" },
      { "column": "amount", "kind": "sum", "format": "小计 ￥,0.00" }
    ]
  }
}
)";

// The "detail" block brings its own query, and masterKey and detailKey pair each master's order_no
// with the order_no of its lines. For that reason the query selects l.order_no even though no
// detail column shows it. It also sorts by order_no and line_no, so each order's lines come
// together and in order. The nested "layout" is a complete layout of its own, a plain table whose
// fields match the query's column names. Its dataRowHeight of 36 is taller than the 32-pixel
// product pictures.
const char* const DemoOrderLinesLayout = R"({
  "view": "banded",
  "options": {
    "header": true,
    "bandHeaders": true,
    "gridLines": "both",
    "gridLineColor": "#A6A6A6"
  },
  "styles": {
    "band":    { "color": "#385723", "textColor": "#FFFFFF", "font": { "name": "黑体", "size": 11, "bold": true } },
    "header":  { "color": "#E2EFDA", "textColor": "#385723", "font": { "name": "宋体", "size": 9, "bold": true } },
    "content": { "color": "#FFFFFF", "textColor": "#000000", "font": { "name": "宋体", "size": 9 } },
    "money":   { "color": "#FFFFFF", "textColor": "#C00000", "font": { "name": "宋体", "size": 9, "bold": true } }
  },
  "viewStyles": { "bandHeader": "band", "header": "header", "content": "content" },
  "bands": [
    { "name": "order", "caption": "订单" },
    { "name": "sum", "caption": "金额" }
  ],
  "columns": [
    { "field": "order_no", "caption": "订单号", "band": "order", "width": 100 },
    { "field": "order_date", "caption": "下单日期", "band": "order", "width": 80 },
    { "field": "customer", "caption": "客户", "band": "order", "width": 70 },
    { "field": "city", "caption": "城市", "band": "order", "width": 70 },
    { "field": "lines", "caption": "行数", "band": "sum", "width": 40 },
    { "field": "total", "caption": "订单金额", "band": "sum", "width": 110,
      "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" },
      "styles": { "content": "money" } }
  ],
  "detail": {
    "query": "SELECT l.order_no, l.line_no, p.picture, l.product, l.quantity, l.unit_price, l.amount FROM order_lines l JOIN products p ON p.id = l.product_id WHERE l.order_no IN (SELECT order_no FROM recent_orders) ORDER BY l.order_no, l.line_no",
    "masterKey": "order_no",
    "detailKey": "order_no",
    "caption": "订单明细",
    "layout": {
      "view": "table",
      "options": { "header": true, "gridLines": "both", "gridLineColor": "#C0C0C0", "dataRowHeight": 36 },
      "styles": {
        "header":  { "color": "#F2F2F2", "textColor": "#385723", "font": { "name": "宋体", "size": 9, "bold": true } },
        "content": { "color": "#FFFFFF", "textColor": "#000000", "font": { "name": "宋体", "size": 9 } }
      },
      "viewStyles": { "header": "header", "content": "content" },
      "columns": [
        { "field": "line_no", "caption": "行号", "width": 40 },
        { "field": "picture", "caption": "图片", "width": 44, "editor": { "kind": "image" } },
        { "field": "product", "caption": "商品", "width": 150 },
        { "field": "quantity", "caption": "数量", "width": 50 },
        { "field": "unit_price", "caption": "单价", "width": 90,
          "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" } },
        { "field": "amount", "caption": "金额", "width": 100,
          "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" } }
      ]
    }
  }
}
)";

// A card is built from "rows". The row of kind "caption" shows the product number and is styled
// "title" through captionRow. The "info" row is a category with no field and showData false, and
// the three rows after it belong to it by naming it in "category". The picture row takes two
// lines, and captionSeparator is a full-width colon.
const char* const DemoProductCardsLayout = R"({
  "view": "card",
  "cardOptions": {
    "layoutDirection": "vertical",
    "rowLayout": "horizontal",
    "cardWidth": 240,
    "captionSeparator": "：",
    "separatorColor": "#8EA9DB",
    "rowExpanding": false
  },
  "styles": {
    "title":     { "color": "#1F4E79", "textColor": "#FFFFFF", "font": { "name": "黑体", "size": 11, "bold": true } },
    "category":  { "color": "#DDEBF7", "textColor": "#1F4E79", "font": { "name": "宋体", "size": 9, "bold": true } },
    "caption":   { "color": "#FFFFFF", "textColor": "#595959", "font": { "name": "宋体", "size": 9 } },
    "content":   { "color": "#FFFFFF", "textColor": "#000000", "font": { "name": "宋体", "size": 9 } },
    "money":     { "color": "#FFFFFF", "textColor": "#C00000", "font": { "name": "宋体", "size": 9, "bold": true } },
    "border":    { "color": "#BDD7EE" },
    "separator": { "color": "#2E75B6" }
  },
  "viewStyles": {
    "captionRow": "title",
    "categoryRow": "category",
    "rowCaption": "caption",
    "content": "content",
    "cardBorder": "border",
    "categorySeparator": "separator"
  },
  "rows": [
    { "field": "id", "caption": "商品编号", "kind": "caption", "editor": { "alignment": "left" } },
    { "name": "info", "caption": "商品信息", "kind": "category", "showData": false },
    { "field": "name", "caption": "名称", "category": "info" },
    { "field": "unit_price", "caption": "单价", "category": "info",
      "editor": { "kind": "currency", "displayFormat": "￥,0.00;-￥,0.00" }, "styles": { "content": "money" } },
    { "field": "picture", "caption": "图片", "category": "info", "lineCount": 2, "editor": { "kind": "image" } }
  ]
}
)";

// The chart reads the columns of DemoSalesByCityQuery: "category" is its city column and each
// series field is one of its aliases (sales, paid_sales). Renaming an alias in one therefore needs
// the same change in the other.
const char* const DemoSalesChartLayout = R"({
  "view": "chart",
  "category": "city",
  "series": [
    { "field": "sales", "caption": "销售额" },
    { "field": "paid_sales", "caption": "已付款" }
  ],
  "diagram": "column",
  "title": "各城市销售额",
  "legend": "bottom",
  "size": { "width": 640, "height": 400 }
}
)";

// Adjacent literals join, which is why the second one starts with a space. Orders without a city
// are left out. paid_sales adds only paid amounts, so a city with a paid order of 100 and an
// unpaid one of 50 gives sales 150 and paid_sales 100. Cities come out with the largest sales
// first.
const char* const DemoSalesByCityQuery =
    "SELECT city, SUM(amount) AS sales, SUM(CASE WHEN paid THEN amount ELSE 0 END) AS paid_sales"
    " FROM orders WHERE city IS NOT NULL GROUP BY city ORDER BY sales DESC";

void WriteDemoLayout(const std::string& AFileName, const char* ALayout) {
  // fmCreate replaces an existing file of that name. The file is closed when the stream goes out
  // of scope at the end of the call.
  TFileStream file(AFileName, fmCreate);
  // ALayout must be a NUL-terminated text, such as one of the layouts above, and not null.
  file.WriteString(ALayout);
}

}  // namespace kv::app
