// The sample database generator: orders, the products with their pictures,
// the order lines, and the view of the first orders with their totals.
#include <sqlite3.h>

#include <cstdint>
#include <vector>

#include "app/demo/DemoData.h"
#include "app/demo/DemoPictures.h"
#include "platform/data/Sqlite.h"
#include "platform/system/Exceptions.h"
#include "platform/system/Files.h"
#include "platform/system/SysUtils.h"

namespace kv::app {

namespace {

// splitmix64: small, fast and the same everywhere.
class TRandom {
 public:
  // The seed fixes the whole sequence, so the generator seeded with 20240501 yields the same
  // orders on every machine and run.
  explicit TRandom(uint64_t ASeed) : FState(ASeed) {}
  // Each call adds a fixed increment to the state, then mixes the sum with two
  // xor-shift-and-multiply rounds and a final xor-shift; the state itself only ever advances by
  // that increment.
  uint64_t Next() {
    uint64_t z = (FState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // From 0 to AUpper - 1.
  int Below(int AUpper) { return static_cast<int>(Next() % static_cast<uint64_t>(AUpper)); }
  // True when Below returns 0, so Chance(4) holds about one call in four; AOneIn, like Below's
  // AUpper, must be at least 1, as a modulo by zero is undefined.
  bool Chance(int AOneIn) { return Below(AOneIn) == 0; }
  // N is deduced from a real array, so a pointer cannot be passed, and each pick consumes exactly
  // one Next.
  template <class T, size_t N>
  const T& Pick(const T (&AItems)[N]) {
    return AItems[Below(static_cast<int>(N))];
  }

 private:
  // Every value drawn advances this, so adding, removing or reordering a draw in the order loop
  // changes all rows after it.
  uint64_t FState;
};

// Surnames and given names are joined into customer and contact names; some entries of each list
// have two characters.
const char* const Surnames[] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵", "吴", "周", "徐",   "孙",   "马",  "朱",
                                "胡", "郭", "何", "高", "林", "罗", "郑", "梁", "谢", "宋", "欧阳", "司马", "诸葛"};
const char* const GivenNames[] = {"伟", "芳",   "娜",   "敏",   "静",   "丽",   "强",   "磊",   "军", "洋",
                                  "勇", "艳",   "杰",   "娟",   "涛",   "明",   "超",   "秀英", "霞", "平",
                                  "刚", "桂英", "建国", "晓东", "子涵", "欣怡", "浩然", "雨桐"};
const char* const Cities[] = {"北京", "上海", "广州", "深圳", "杭州", "南京", "成都", "武汉",     "西安",
                              "重庆", "天津", "苏州", "长沙", "郑州", "青岛", "厦门", "乌鲁木齐", "呼和浩特"};
// Prices are kept in whole cents so that amounts are multiplied exactly before the single division
// by 100.
struct TProduct {
  const char* Name;
  int PriceCents;
};
// Index p is stored as product id p + 1, referenced by order_lines.product_id, and passed to
// DemoProductPicture(p), so reordering the list changes ids and pictures together.
const TProduct Products[] = {{"笔记本电脑 14英寸", 489900}, {"无线鼠标", 8900},         {"机械键盘(青轴)", 32900},
                             {"显示器 27英寸 4K", 219900},  {"打印机墨盒 黑色", 15950}, {"人体工学办公椅", 129900},
                             {"四门钢制文件柜", 86000},     {"家用投影仪", 259900},     {"移动硬盘 2TB", 45900},
                             {"千兆路由器", 19999},         {"碎纸机", 56800},          {"A4复印纸(5包装)", 12500},
                             {"白板笔套装 12支", 2450},     {"会议电话", 99900},        {"USB-C 扩展坞", 27900},
                             {"降噪耳机", 129999},          {"电子签名板", 36500},      {"保险柜(小型)", 158000}};
// Keeps the list the length that the insert loop, the line generator and RunDemo's message rely
// on.
static_assert(sizeof Products / sizeof Products[0] == DemoProductCount);
const char* const Notes[] = {"请尽快发货",         "周末送货",           "发票抬头：华信科技有限公司",
                             "客户要求分批发货",   "需要上门安装",       "已电话确认",
                             "包装加固，易碎品",   "送货前请联系收货人", "老客户，九五折",
                             "开具增值税专用发票", "货到付款",           "仓库自提"};
const char* const RemarkSentences[] = {"客户对上次的服务非常满意，希望继续合作。",
                                       "收货地址为公司前台，工作日九点至十八点有人签收。",
                                       "如遇缺货，请先电话联系客户确认是否更换型号。",
                                       "本订单参加季度促销活动，赠品随货寄出。",
                                       "客户要求在外包装上注明订单号和部门名称。",
                                       "财务部门要求每月底前提供对账单。",
                                       "产品需提供三年质保，保修卡随货附上。",
                                       "此客户为重点客户，请安排专人跟进售后。",
                                       "上一批货物有一箱外包装破损，本次请加强包装。",
                                       "客户希望下周一之前收到全部货物。",
                                       "Delivery note: leave at reception if nobody answers.",
                                       "备注：价格已含运费和税费。"};

// Pads a one-digit value with a leading zero, e.g. 7 becomes "07" and 15 stays "15", for the parts
// of a shipping time.
std::string TwoDigits(int AValue) {
  std::string text = std::to_string(AValue);
  if (text.size() < 2) text.insert(0, 1, '0');
  return text;
}

// DATE columns receive this text form rather than a number.
std::string DateText(TDateTime ADate) { return FormatDateTime("yyyy-mm-dd", ADate); }

// The tables and the view.  Pictures are declared IMAGE so that they load as
// graphic fields, which an image column shows.
std::string SchemaSql() {
  // The view joins order_lines, so an order without lines would be missing from it; since every
  // order gets at least one line, it has exactly DemoRecentOrderCount rows, one per order id.
  return "CREATE TABLE products ("
         " id INTEGER PRIMARY KEY,"
         " name VARCHAR(30) NOT NULL,"
         " unit_price DECIMAL(10,2),"
         " picture IMAGE);"
         "CREATE TABLE orders ("
         " id INTEGER PRIMARY KEY,"
         " order_no VARCHAR(12) NOT NULL,"
         " customer VARCHAR(8) NOT NULL,"
         " contact NVARCHAR(6),"
         " city VARCHAR(10),"
         " product VARCHAR(30),"
         " qty INTEGER,"
         " priority SMALLINT,"
         " unit_price DECIMAL(10,2),"
         " amount MONEY,"
         " discount REAL,"
         " tracking_no BIGINT,"
         " order_date DATE,"
         " shipped_at DATETIME,"
         " paid BOOLEAN,"
         " note VARCHAR(40),"
         " remark MEMO);"
         "CREATE TABLE order_lines ("
         " order_no VARCHAR(12) NOT NULL,"
         " line_no SMALLINT NOT NULL,"
         " product_id INTEGER NOT NULL REFERENCES products(id),"
         " product VARCHAR(30) NOT NULL,"
         " quantity INTEGER NOT NULL,"
         " unit_price DECIMAL(10,2) NOT NULL,"
         " amount MONEY NOT NULL,"
         " PRIMARY KEY (order_no, line_no));"
         "CREATE VIEW recent_orders AS"
         " SELECT o.order_no, o.order_date, o.customer, o.city, o.paid,"
         "  COUNT(l.line_no) AS lines, SUM(l.amount) AS total"
         " FROM orders o JOIN order_lines l ON l.order_no = o.order_no"
         " WHERE o.id <= " +
         std::to_string(DemoRecentOrderCount) + " GROUP BY o.id ORDER BY o.id;";
}

}  // namespace

void CreateDemoDatabase(const std::string& APath, int ARows) {
  // The old file is removed first because the schema's CREATE statements would fail on tables that
  // already exist.
  if (FileExists(APath) && !DeleteFile(APath)) throw Exception("cannot replace \"" + APath + "\"");
  const std::string what = "cannot write the sample database \"" + APath + "\"";
  TSqliteDatabase db(APath, TSqliteDatabase::ReadWriteCreate,
                     "cannot create the sample database \"" + APath + "\"");
  db.Exec(SchemaSql(), what);
  // All inserts run in one transaction committed at the end; without it SQLite would commit each
  // row separately.
  db.Exec("BEGIN;", what);
  TSqliteStatement product(db, "INSERT INTO products VALUES (:id, :name, :unit_price, :picture)", what);
  TSqliteStatement order(db,
                         "INSERT INTO orders VALUES (:id, :order_no, :customer, :contact, :city, :product, :qty,"
                         " :priority, :unit_price, :amount, :discount, :tracking_no, :order_date, :shipped_at,"
                         " :paid, :note, :remark)",
                         what);
  TSqliteStatement line(db,
                        "INSERT INTO order_lines VALUES (:order_no, :line_no, :product_id, :product, :quantity,"
                        " :unit_price, :amount)",
                        what);

  // Products are inserted before any order line, so each product_id refers to an existing row.
  for (int p = 0; p < DemoProductCount; ++p) {
    product.Restart();
    product.Bind(":id", int64_t{p + 1});
    product.Bind(":name", Products[p].Name);
    product.Bind(":unit_price", Products[p].PriceCents / 100.0);
    product.BindBlob(":picture", DemoProductPicture(p));
    product.Step(what);
  }

  // The order lines have a generator of their own, so the orders stay the
  // rows they were before the lines existed.
  TRandom random(20240501), lineRandom(20240502);
  // Drawn uniformly from nine entries, so three in nine orders have no discount.
  const double discounts[] = {0, 0, 0, 0.05, 0.1, 0.15, 0.2, 0.125, 0.0333333333333333};
  const TDateTime firstDay = EncodeDate(2023, 1, 1);
  for (int i = 1; i <= ARows; ++i) {
    order.Restart();
    int productIndex = random.Below(DemoProductCount);
    const TProduct& item = Products[productIndex];
    // One order in ten draws a quantity of 1 to 200, the others 1 to 12.
    int qty = 1 + random.Below(random.Chance(10) ? 200 : 12);
    // Order dates fall in the 730 days from 2023-01-01.
    TDateTime orderDate = firstDay + random.Below(730);
    // Order i becomes "SO" followed by 2023000000 + i, e.g. i = 1 gives "SO2023000001".
    std::string orderNo = "SO" + std::to_string(2023000000 + i);
    order.Bind(":id", int64_t{i});
    order.Bind(":order_no", orderNo);
    order.Bind(":customer", std::string(random.Pick(Surnames)) + random.Pick(GivenNames));
    // For about one order in twelve, contact is left unbound.
    if (!random.Chance(12)) order.Bind(":contact", std::string(random.Pick(Surnames)) + random.Pick(GivenNames));
    order.Bind(":city", std::string_view(random.Pick(Cities)));
    order.Bind(":product", item.Name);
    order.Bind(":qty", int64_t{qty});
    order.Bind(":priority", int64_t{1 + random.Below(5)});
    order.Bind(":unit_price", item.PriceCents / 100.0);
    // Cents times quantity in 64 bits, then divided once, e.g. 8900 × 3 = 26700 gives 267.00.
    order.Bind(":amount", static_cast<double>(static_cast<int64_t>(item.PriceCents) * qty) / 100.0);
    order.Bind(":discount", random.Pick(discounts));
    // Each order gets its own band of 7919 numbers, so tracking numbers grow with i and never
    // repeat; i = 1 lands between 7300000007919 and 7300000015837.
    order.Bind(":tracking_no", int64_t{7300000000000LL + static_cast<int64_t>(i) * 7919 + random.Below(7919)});
    order.Bind(":order_date", DateText(orderDate));
    // About fourteen orders in fifteen are shipped, 1 to 5 days after ordering, at midnight one
    // time in twenty and otherwise between 08 and 19 o'clock.
    if (!random.Chance(15)) {
      TDateTime shipped = orderDate + 1 + random.Below(5);
      std::string time = random.Chance(20) ? "00:00:00"
                                           : TwoDigits(8 + random.Below(12)) + ":" + TwoDigits(random.Below(60)) + ":" +
                                                 TwoDigits(random.Below(60));
      order.Bind(":shipped_at", DateText(shipped) + " " + time);
    }
    // About one order in four is unpaid.
    order.Bind(":paid", int64_t{random.Chance(4) ? 0 : 1});
    if (!random.Chance(5)) order.Bind(":note", std::string_view(random.Pick(Notes)));
    if (!random.Chance(8)) {
      std::string remark;
      // One remark in six may run to 30 sentences, the others to 5; about one sentence in five
      // after the first starts on a new line with a CR LF pair.
      int sentences = 1 + random.Below(random.Chance(6) ? 30 : 5);
      for (int k = 0; k < sentences; ++k) {
        if (k > 0 && random.Chance(5)) remark += "\r\n";
        remark += random.Pick(RemarkSentences);
      }
      order.Bind(":remark", remark);
    }
    order.Step(what);

    // Line 1 is the order's own product and quantity; up to three further
    // lines add other products in small quantities.
    std::vector<int> lineProducts = {productIndex};
    // Adds 0 to 3 further lines; the loop ends because there are far more products than the four
    // lines an order can have.
    int extra = lineRandom.Below(4);
    while (static_cast<int>(lineProducts.size()) <= extra) {
      int candidate = lineRandom.Below(DemoProductCount);
      bool taken = false;
      // A product already on the order is rejected and redrawn, so no order lists a product twice.
      for (int p : lineProducts) taken = taken || p == candidate;
      if (!taken) lineProducts.push_back(candidate);
    }
    for (size_t n = 0; n < lineProducts.size(); ++n) {
      const TProduct& lineItem = Products[lineProducts[n]];
      int quantity = n == 0 ? qty : 1 + lineRandom.Below(5);
      line.Restart();
      line.Bind(":order_no", orderNo);
      // Lines are numbered from 1 within each order, which keeps (order_no, line_no) unique as the
      // primary key requires.
      line.Bind(":line_no", static_cast<int64_t>(n) + 1);
      line.Bind(":product_id", int64_t{lineProducts[n] + 1});
      line.Bind(":product", lineItem.Name);
      line.Bind(":quantity", int64_t{quantity});
      line.Bind(":unit_price", lineItem.PriceCents / 100.0);
      line.Bind(":amount", static_cast<double>(static_cast<int64_t>(lineItem.PriceCents) * quantity) / 100.0);
      line.Step(what);
    }
  }
  db.Exec("COMMIT;", what);
}

// Opens the file read-only, so counting never creates or changes it.
int DemoTableRows(const std::string& APath, const std::string& ATable) {
  TSqliteDatabase db(APath, TSqliteDatabase::ReadOnly, "cannot open the sample database \"" + APath + "\"");
  // The name is double-quoted as an SQL identifier, so a table or view name is taken as written.
  TSqliteStatement count(db, "SELECT COUNT(*) FROM \"" + ATable + "\"", "cannot count the rows of " + ATable);
  count.Step("cannot count the rows of " + ATable);
  // The single result row holds the count in column 0.
  return sqlite3_column_int(count.Handle(), 0);
}

}  // namespace kv::app
