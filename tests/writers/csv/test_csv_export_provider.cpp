// The CSV writer: quoting, records, the byte-order mark and the code pages,
// byte for byte, and its place in the engine's registry.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <vector>

#include "support/TestFiles.h"
#include "export/core/Export.h"
#include "platform/system/CodePage.h"
#include "platform/system/Files.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/system/SysUtils.h"
#include "platform/system/Variant.h"
#include "platform/system/Streams.h"
#include "writers/csv/CSVExportProvider.h"

namespace kv {
namespace {

using testing::TScratchDir;

// The fixture gives each test a scratch folder. MakeWith builds a provider whose grid is exactly
// the rectangle of rows passed in.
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
    // The column count is taken from the first row, so every row passed must be at least that
    // wide.
    p->DefineGrid(static_cast<int>(ARows[0].size()), static_cast<int>(ARows.size()), true);
    // Empty texts are never put, so those cells stay empty and are written as nothing between
    // their commas.
    for (size_t r = 0; r < ARows.size(); ++r)
      for (size_t c = 0; c < ARows[r].size(); ++c)
        if (!ARows[r][c].empty()) p->PutText(static_cast<int>(c), static_cast<int>(r), ARows[r][c]);
    return p;
  }
  TScratchDir FFolder;
};

// AppendValue quotes a value only when it holds a comma, a quote, CR or LF, and it doubles each
// quote inside. Leading and trailing spaces and the empty text are written unchanged.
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
  // The later Put calls replace the text at column 1, row 2 with the integer 7, and fill the empty
  // cell at column 2, row 1 with 0.5. The file starts with the UTF-8 byte-order mark and ends each
  // record, including the last, with CR LF.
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
  // Code page 936 writes GBK bytes and, unlike UTF-8, no byte-order mark.
  auto p = MakeWith({{"中文", "x"}}, 936);
  p->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("out.csv")), "\xD6\xD0\xCE\xC4,x\r\n");

  // This second provider writes the same file again. Code page 54936 round-trips a character that
  // needs four bytes there.
  auto q = MakeWith({{"\xF0\xA0\x80\x80"}}, 54936);  // U+20000: GBK lacks it, GB18030 holds it
  q->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("out.csv")), EncodeText("\xF0\xA0\x80\x80", 54936) + "\r\n");
  EXPECT_EQ(DecodeText(ReadFileBytes(FFolder.File("out.csv")), 54936), "\xF0\xA0\x80\x80\r\n");

  // Building a provider for code page 1252 throws. With no code page given, the provider reports
  // UTF-8.
  EXPECT_THROW(MakeWith({{"x"}}, 1252), Exception);
  EXPECT_EQ(MakeWith({{"x"}})->CodePage(), CP_UTF8);
}

TEST_F(CSVExportProvider, RowsPromisedInOrderAreWrittenAsTheyComeAndReplaceTheTargetAtTheEnd) {
  const std::string target = FFolder.File("out.csv");
  FFolder.Write("out.csv", "the old file");
  {
    auto p = TcxCustomExportProvider::Create<TcxCSVExportProvider>(target);
    // At roughly 15 bytes a row, 20000 rows push the streamed temporary file well past the 200000
    // bytes checked below, before Finish.
    const int rows = 20000;
    p->DefineGrid(2, rows, false);
    // After PromiseRowOrder the provider writes rows into the path ReplacementPath gives as they
    // arrive. The target is only replaced at Finish.
    p->PromiseRowOrder();
    const std::string temporary = ReplacementPath(target);
    ASSERT_NE(temporary, target);
    for (int r = 0; r < rows; ++r) {
      p->PutText(0, r, "row " + std::to_string(r));
      p->PutInteger(1, r, r);
    }
    // Written while the rows came (all but the last, held until Finish);
    // the old file stays until then.
    EXPECT_GT(ReadFileBytes(temporary).size(), 200000u);
    EXPECT_EQ(ReadFileBytes(target), "the old file");
    // A row already written cannot change any more.
    EXPECT_THROW(p->PutText(0, 5, "late"), EcxExportData);
    p->Finish();
    // Finish moves the temporary file over the target, so the temporary no longer exists
    // afterwards.
    EXPECT_FALSE(FileExists(temporary));
  }
  const std::string written = ReadFileBytes(target);
  // The prefix is 3 + 9 + 3 bytes: the byte-order mark, "row 0,0\r\n", and the first three bytes
  // of row 1.
  EXPECT_EQ(written.substr(0, 3 + 9 + 3), "\xEF\xBB\xBFrow 0,0\r\nrow");
  EXPECT_TRUE(written.size() > 17 && written.compare(written.size() - 17, 17, "row 19999,19999\r\n") == 0);
}

TEST_F(CSVExportProvider, AnUnfinishedExportLeavesTheOldFileAndNoTemporary) {
  const std::string target = FFolder.File("out.csv");
  FFolder.Write("out.csv", "the old file");
  std::string temporary;
  {
    auto p = TcxCustomExportProvider::Create<TcxCSVExportProvider>(target);
    p->DefineGrid(1, 3, false);
    p->PromiseRowOrder();
    temporary = ReplacementPath(target);
    p->PutText(0, 0, "a");
    p->PutText(0, 1, "b");
  }  // dropped without Finish, as after an error
  // Dropping the provider without calling Finish removes the temporary file and leaves the target
  // untouched.
  EXPECT_EQ(ReadFileBytes(target), "the old file");
  EXPECT_FALSE(FileExists(temporary));
}

TEST_F(CSVExportProvider, AReadOnlyTargetIsRefusedAndKept) {
  const std::string target = FFolder.File("ro.csv");
  FFolder.Write("ro.csv", "read-only");
  ::chmod(target.c_str(), 0444);
  auto p = TcxCustomExportProvider::Create<TcxCSVExportProvider>(target);
  EXPECT_THROW(p->DefineGrid(1, 1, false), EFCreateError);
  EXPECT_EQ(ReadFileBytes(target), "read-only");
}

TEST_F(CSVExportProvider, RawValuesAreData) {
  const struct {
    Variant Value;
    const char* Written;
  } cases[] = {
      {Variant::Null(), ""},
      {Variant(), ""},
      {Variant(true), "true"},
      {Variant(false), "false"},
      {Variant(-42), "-42"},
      {Variant(int64_t{7300000009521}), "7300000009521"},
      {Variant(0.125), "0.125"},
      {Variant(1580.0), "1580"},
      {Variant(-0.1), "-0.1"},
      {Variant::Currency(15805000), "1580.5"},
      {Variant::Currency(-1), "-0.0001"},
      {Variant::Currency(INT64_MIN), "-922337203685477.5808"},
      {Variant::DateTime(EncodeDate(2023, 7, 14)), "2023-07-14"},
      {Variant::DateTime(EncodeDate(2023, 7, 14) + EncodeTime(9, 5, 3, 0)), "2023-07-14T09:05:03"},
      {Variant::SQLTimeStamp(EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 59, 250)), "1999-12-31T23:59:59.250"},
      {Variant::FMTBcd("-123.4500"), "-123.4500"},
      {Variant("1,580.00"), "1,580.00"},
      {Variant(std::u16string(u"\u4E2D")), "\xE4\xB8\xAD"},
  };
  // RawValueText writes invariant forms. Null and empty write nothing, and booleans are lowercase.
  // Currency is scaled by 10000, so 15805000 gives 1580.5 and -1 gives -0.0001. Dates are ISO,
  // with a T before any time part and milliseconds shown for the 250 ms timestamp. Wide text comes
  // out as UTF-8.
  for (const auto& c : cases) EXPECT_EQ(TcxCSVExportProvider::RawValueText(c.Value), c.Written) << c.Written;

  // Through the provider: the run's setting.
  auto p = TcxCustomExportProvider::Create<TcxCSVExportProvider>(FFolder.File("raw.csv"));
  // Raw values are off by default and turn on only through RawValues in the options. With them on,
  // PutValue writes the raw texts, so currency 12345 becomes 1.2345.
  EXPECT_FALSE(p->WantsRawValues());
  TcxProviderOptions options;
  options.RawValues = true;
  p->ApplyOptions(options);
  EXPECT_TRUE(p->WantsRawValues());
  p->DefineGrid(3, 1, false);
  p->PutValue(0, 0, Variant::Currency(12345));
  p->PutValue(1, 0, Variant(true));
  p->PutValue(2, 0, Variant::DateTime(EncodeDate(2024, 2, 29)));
  p->Finish();
  EXPECT_EQ(ReadFileBytes(FFolder.File("raw.csv")), "\xEF\xBB\xBF" "1.2345,true,2024-02-29\r\n");
  auto shown = TcxCustomExportProvider::Create<TcxCSVExportProvider>(FFolder.File("shown.csv"));
  EXPECT_FALSE(shown->WantsRawValues());
}

// CreateProvider for cxExportToCsv yields the CSV provider. That provider is also an
// IcxRecordListFormat and does not accept graphics.
TEST_F(CSVExportProvider, RegisteredAsKindFiveAndAsARecordList) {
  std::shared_ptr<TcxCustomExportProvider> p = TcxExport::CreateProvider(cxExportToCsv, FFolder.File("k.csv"));
  ASSERT_NE(std::dynamic_pointer_cast<TcxCSVExportProvider>(p), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<IcxRecordListFormat>(p), nullptr);
  EXPECT_FALSE(std::dynamic_pointer_cast<IcxExportProvider>(p)->AcceptsGraphics());
}

}  // namespace
}  // namespace kv
