// The CSV writer: quoting, records, the byte-order mark and the code pages,
// byte for byte, and its place in the engine's registry.
#include <gtest/gtest.h>

#include <vector>

#include "export/core/Export.h"
#include "platform/system/CodePage.h"
#include "platform/system/Streams.h"
#include "support/TestFiles.h"
#include "writers/csv/CSVExportProvider.h"

namespace kv {
namespace {

using testing::TScratchDir;

class CSVExportProvider : public ::testing::Test {
 protected:
  // A provider holding a rectangle of texts, rows given top to bottom,
  // writing in ACodePage.
  std::shared_ptr<TcxCSVExportProvider> MakeWith(const std::vector<std::vector<std::string>>& ARows,
                                                 int ACodePage = CP_UTF8) {
    auto p = TcxCustomExportProvider::Create<TcxCSVExportProvider>(FFolder.File("out.csv"));
    TcxProviderOptions options;
    options.CodePage = ACodePage;
    p->ApplyOptions(options);
    p->DefineGrid(static_cast<int>(ARows[0].size()), static_cast<int>(ARows.size()), true);
    for (size_t r = 0; r < ARows.size(); ++r)
      for (size_t c = 0; c < ARows[r].size(); ++c)
        if (!ARows[r][c].empty()) p->PutText(static_cast<int>(c), static_cast<int>(r), ARows[r][c]);
    return p;
  }
  TScratchDir FFolder;
};

TEST_F(CSVExportProvider, ValuesAreQuotedOnlyWhenTheyMustBe) {
  const struct {
    const char* Text;
    const char* Written;
  } cases[] = {
      {"plain", "plain"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\r\nlines", "\"two\r\nlines\""},
      {"lf\nonly", "\"lf\nonly\""},
      {"lone\rcr", "\"lone\rcr\""},
      {"\"", "\"\"\"\""},
      {" spaces kept ", " spaces kept "},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string out;
    TcxCSVExportProvider::AppendValue(out, c.Text);
    EXPECT_EQ(out, c.Written) << c.Text;
  }
}

TEST_F(CSVExportProvider, FileByteForByte) {
  auto p = MakeWith({{"名称", "金额", "备注"}, {"张三", "1,580.00", ""}, {"李\"四\"", "7", "a\r\nb"}});
  p->PutInteger(1, 2, 7);
  p->PutDouble(2, 1, 0.5);
  p->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("out.csv")),
            "\xEF\xBB\xBF"
            "名称,金额,备注\r\n"
            "张三,\"1,580.00\",0.5\r\n"
            "\"李\"\"四\"\"\",7,\"a\r\nb\"\r\n");
}

TEST_F(CSVExportProvider, GbkAndGb18030WithoutAMark) {
  auto p = MakeWith({{"中文", "x"}}, 936);
  p->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("out.csv")), "\xD6\xD0\xCE\xC4,x\r\n");

  auto q = MakeWith({{"\xF0\xA0\x80\x80"}}, 54936);  // U+20000: GBK lacks it, GB18030 holds it
  q->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("out.csv")), EncodeText("\xF0\xA0\x80\x80", 54936) + "\r\n");
  EXPECT_EQ(DecodeText(ReadFileBytes(FFolder.File("out.csv")), 54936), "\xF0\xA0\x80\x80\r\n");

  EXPECT_THROW(MakeWith({{"x"}}, 1252), Exception);
  // The code page belongs to the one file: a new provider writes UTF-8 again.
  EXPECT_EQ(MakeWith({{"x"}})->CodePage(), CP_UTF8);
}

TEST_F(CSVExportProvider, RegisteredAsKindFiveAndAsARecordList) {
  std::shared_ptr<TcxCustomExportProvider> p = TcxExport::CreateProvider(cxExportToCsv, FFolder.File("k.csv"));
  ASSERT_NE(std::dynamic_pointer_cast<TcxCSVExportProvider>(p), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<IcxRecordListFormat>(p), nullptr);
  EXPECT_FALSE(std::dynamic_pointer_cast<IcxExportProvider>(p)->AcceptsGraphics());
}

}  // namespace
}  // namespace kv
