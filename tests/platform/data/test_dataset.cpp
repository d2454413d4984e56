// Fields, datasets and data sources: values in the class library's text and
// variant forms, buffer sizes, the cursor, bookmarks, editing and the
// notifications that DisableControls holds back.
#include <gtest/gtest.h>

#include "platform/data/DBFields.h"
#include "platform/data/MemDataSet.h"

namespace kv {
namespace {

// The numbers of the field types are the class library's.
static_assert(ftString == 1 && ftBoolean == 5 && ftDate == 9 && ftMemo == 16 && ftFixedChar == 23 &&
              ftWideString == 24 && ftLargeint == 25 && ftGuid == 35 && ftTimeStamp == 36 && ftFMTBcd == 37);

// One row of the parameterized field test: the type and size a field is defined with, the text it
// is set from, and what it must report afterwards; for example, an ftString of size 20 is expected
// to report a DataSize of 21.
struct TFieldCase {
  TFieldType Type;
  int Size;
  std::string Input;  // set with SetAsString
  int DataSize;
  std::string Text;  // AsString afterwards
  TVarType Kind;     // Value().VarType()
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to print a failing case
// as its type name and input text, instead of raw bytes.
void PrintTo(const TFieldCase& ACase, std::ostream* AOut) {
  *AOut << FieldTypeName(ACase.Type) << " \"" << ACase.Input << "\"";
}

// Each TFieldCase given to INSTANTIATE_TEST_SUITE_P below runs TextVariantAndBufferSize once.
class FieldValues : public ::testing::TestWithParam<TFieldCase> {};

// The field is defined as "V" and then looked up as "v", so the test also relies on FieldByName
// matching names whatever their case. Values are read after Post, from the stored record.
TEST_P(FieldValues, TextVariantAndBufferSize) {
  const TFieldCase& c = GetParam();
  TMemDataSet ds;
  ds.FieldDefs().Add("V", c.Type, c.Size);
  ds.CreateDataSet();
  ds.Append();
  ds.Fields(0)->SetAsString(c.Input);
  ds.Post();
  TField* f = ds.FieldByName("v");
  EXPECT_EQ(f->DataType(), c.Type);
  EXPECT_EQ(f->DataSize(), c.DataSize);
  EXPECT_EQ(f->AsString(), c.Text);
  EXPECT_EQ(f->Value().VarType(), c.Kind) << VarTypeName(f->Value().VarType());
  EXPECT_FALSE(f->IsNull());
}

// The expectations show the conversions: " 2147483647 " is read without its blanks, "1.50" comes
// back as "1.5", "true" as "True", "12.34565" in a BCD field of size 2 as "12.3457", and a
// date-time at midnight prints as its date alone.
INSTANTIATE_TEST_SUITE_P(
    AllKinds, FieldValues,
    ::testing::Values(
        TFieldCase{ftString, 20, "abc", 21, "abc", varString}, TFieldCase{ftFixedChar, 5, "ab", 6, "ab", varString},
        TFieldCase{ftWideString, 10, "中文", 4, "中文", varOleStr},
        TFieldCase{ftSmallint, 0, "-12", 2, "-12", varInteger},
        TFieldCase{ftInteger, 0, " 2147483647 ", 4, "2147483647", varInteger},
        TFieldCase{ftWord, 0, "65535", 2, "65535", varInteger},
        TFieldCase{ftLargeint, 0, "9000000000", 8, "9000000000", varInt64},
        TFieldCase{ftBoolean, 0, "true", 2, "True", varBoolean}, TFieldCase{ftBoolean, 0, "F", 2, "False", varBoolean},
        TFieldCase{ftFloat, 0, "1.50", 8, "1.5", varDouble}, TFieldCase{ftFloat, 0, "0.1", 8, "0.1", varDouble},
        TFieldCase{ftCurrency, 0, "12.5", 8, "12.5", varCurrency},
        TFieldCase{ftBCD, 2, "12.34565", 34, "12.3457", varCurrency},
        TFieldCase{ftFMTBcd, 4, "-00123.4500", 34, "-123.45", varFMTBcd},
        TFieldCase{ftDate, 0, "2024-03-05 10:00", 4, "2024-03-05", varDate},
        TFieldCase{ftTime, 0, "14:30:05", 4, "14:30:05", varDate},
        TFieldCase{ftDateTime, 0, "2024-03-05 14:30:05", 8, "2024-03-05 14:30:05", varDate},
        TFieldCase{ftDateTime, 0, "2024-03-05 00:00:00", 8, "2024-03-05", varDate},
        TFieldCase{ftTimeStamp, 0, "2024-03-05 14:30", 16, "2024-03-05 14:30:00", varSQLTimeStamp},
        TFieldCase{ftMemo, 0, "长文本\r\n第二行", 0, "长文本\r\n第二行", varString},
        TFieldCase{ftGuid, 0, "{00000000-0000-0000-0000-000000000001}", 39, "{00000000-0000-0000-0000-000000000001}",
                   varString}),
    [](const ::testing::TestParamInfo<TFieldCase>& AInfo) {
      // The type name is a C string, so + 2 drops its first two characters. The case index is then
      // added, which keeps the test names unique even though ftBoolean, ftFloat and ftDateTime
      // each appear twice.
      return std::string(FieldTypeName(AInfo.param.Type) + 2) + std::to_string(AInfo.index);
    });

// A record posted without any value set leaves every field null. A null field reads as the empty
// text and as a null variant, whatever its type.
TEST(Field, NullReadsEmptyAndVariantNull) {
  TMemDataSet ds;
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("N", ftInteger);
  ds.CreateDataSet();
  ds.Append();
  ds.Post();
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(ds.Fields(i)->IsNull());
    EXPECT_EQ(ds.Fields(i)->AsString(), "");
    EXPECT_TRUE(ds.Fields(i)->Value().IsNull());
  }
}

// A smallint holds -32768 to 32767, so 40000 is refused with the field's name and range.
// "3000000000" is beyond 32 bits, 2024-02-30 does not exist because February 2024 has 29 days, and
// "maybe" is not a boolean.
TEST(Field, RejectsValuesOutsideItsType) {
  TMemDataSet ds;
  ds.FieldDefs().Add("S", ftSmallint);
  ds.FieldDefs().Add("I", ftInteger);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("B", ftBoolean);
  ds.CreateDataSet();
  ds.Append();
  // A try block is used instead of EXPECT_THROW so that the message text can be compared as well.
  try {
    ds.Fields(0)->SetAsInteger(40000);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "40000 is not a valid value for field 'S'. The allowed range is -32768 to 32767");
  }
  EXPECT_THROW(ds.Fields(1)->SetAsString("12abc"), EDatabaseError);
  EXPECT_THROW(ds.Fields(1)->SetAsString("3000000000"), EDatabaseError);
  EXPECT_THROW(ds.Fields(2)->SetAsString("2024-02-30"), EDatabaseError);
  EXPECT_THROW(ds.Fields(3)->SetAsString("maybe"), EDatabaseError);
}

// Currency(125000) reads back as "12.5" while AsCurrency still gives 125000, so the currency
// variant carries the value times 10000 (125000 / 10000 = 12.5). An integer variant set into a BCD
// field reads back as "3".
TEST(Field, ValueSetsConvertBetweenKinds) {
  TMemDataSet ds;
  ds.FieldDefs().Add("C", ftCurrency);
  ds.FieldDefs().Add("B", ftBCD, 2);
  ds.FieldDefs().Add("T", ftDateTime);
  ds.CreateDataSet();
  ds.Append();
  ds.Fields(0)->SetValue(Variant::Currency(125000));
  ds.Fields(1)->SetValue(Variant(3));
  ds.Fields(2)->SetValue(Variant::DateTime(EncodeDate(2024, 1, 2) + EncodeTime(3, 4, 5, 0)));
  ds.Post();
  EXPECT_EQ(ds.Fields(0)->AsString(), "12.5");
  EXPECT_EQ(ds.Fields(0)->Value().AsCurrency(), 125000);
  EXPECT_EQ(ds.Fields(1)->AsString(), "3");
  EXPECT_EQ(ds.Fields(2)->AsString(), "2024-01-02 03:04:05");
}

// Five records with ID 1 to 5 and NAME n1 to n5. After SetUp, the cursor is on the last record
// appended.
class DataSetCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    ds.FieldDefs().Add("ID", ftInteger);
    ds.FieldDefs().Add("NAME", ftString, 10);
    ds.CreateDataSet();
    for (int i = 1; i <= 5; ++i) {
      ds.Append();
      ds.FieldByName("ID")->SetAsInteger(i);
      ds.FieldByName("NAME")->SetAsString("n" + std::to_string(i));
      ds.Post();
    }
  }
  TMemDataSet ds;
};

// RecNo counts from 1, so it must equal the number of records visited so far.
TEST_F(DataSetCursor, WalksEveryRecordOnce) {
  std::string seen;
  int count = 0;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    seen += ds.FieldByName("name")->AsString();
    EXPECT_EQ(ds.RecNo(), ++count);
  }
  EXPECT_EQ(seen, "n1n2n3n4n5");
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.RecNo(), 5);  // Next past the end stays on the last record
}

// Record 4 is marked, and record 1 is then deleted. The bookmark must still find ID 4, which is
// now at RecNo 3.
TEST_F(DataSetCursor, BookmarkReturnsToItsRecordAfterDeletionsBefore) {
  ds.SetRecNo(4);
  TBookmarkStr mark = ds.Bookmark();
  ds.First();
  ds.Delete();  // removes record 1; the marked record is now the third
  ds.Last();
  ds.SetBookmark(mark);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 4);
  EXPECT_EQ(ds.RecNo(), 3);
  EXPECT_FALSE(ds.Eof());
}

// A bookmark whose record is gone and a string that is not a bookmark both raise. The empty
// bookmark is the one value that leaves the cursor where it is.
TEST_F(DataSetCursor, BookmarkOfDeletedRecordRaises) {
  ds.SetRecNo(2);
  TBookmarkStr mark = ds.Bookmark();
  ds.Delete();
  try {
    ds.SetBookmark(mark);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Record not found");
  }
  EXPECT_THROW(ds.SetBookmark("garbage"), EDatabaseError);
  ds.SetRecNo(1);
  ds.SetBookmark("");  // names no record: nothing happens
  EXPECT_EQ(ds.RecNo(), 1);
}

// Setting a field in browse state raises. Cancel restores the value the record had before Edit.
// FieldByName raises for an unknown name, while FindField returns nullptr for it.
TEST_F(DataSetCursor, EditingNeedsEditOrInsertState) {
  try {
    ds.FieldByName("ID")->SetAsInteger(9);
    FAIL() << "no error";
  } catch (const EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "Dataset not in edit or insert mode");
  }
  ds.SetRecNo(2);
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("changed");
  ds.Cancel();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "n2");
  ds.Edit();
  ds.FieldByName("NAME")->SetAsString("changed");
  ds.Next();  // moving posts the edit
  ds.Prior();
  EXPECT_EQ(ds.FieldByName("NAME")->AsString(), "changed");
  EXPECT_THROW(ds.FieldByName("missing"), EDatabaseError);
  EXPECT_EQ(ds.FindField("missing"), nullptr);
}

// Close hides the records without dropping them: no count, no bookmark, null fields, and
// navigation raises. Open brings back all five records with the first one current.
TEST_F(DataSetCursor, ClosedDataSetHasNoRecordsAndKeepsThemForReopening) {
  ds.Close();
  EXPECT_FALSE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), 0);
  EXPECT_EQ(ds.Bookmark(), "");
  EXPECT_TRUE(ds.FieldByName("ID")->IsNull());
  EXPECT_THROW(ds.First(), EDatabaseError);
  ds.Open();
  EXPECT_EQ(ds.RecordCount(), 5);
  EXPECT_EQ(ds.FieldByName("ID")->AsInteger(), 1);
}

// A link that counts what it is told.
class TCountingLink : public TDataLink {
 public:
  // Each callback raises its own counter by one, so the test reads exactly how many notifications
  // arrived.
  void ActiveChanged() override { ++Active; }
  void DataSetChanged() override { ++Changed; }
  void DataSetScrolled() override { ++Scrolled; }
  int Active = 0, Changed = 0, Scrolled = 0;
};

// DisableControls nests like a counter, so the two calls need two EnableControls. Scrolls and
// posts made while disabled send nothing, the last enable sends a single DataSetChanged and no
// scroll, and a third enable changes nothing.
TEST_F(DataSetCursor, DisabledControlsHearNothingUntilTheLastEnable) {
  TDataSource source;
  source.SetDataSet(&ds);
  TCountingLink link;
  link.SetDataSource(&source);
  ds.First();  // from the last record (where the appends left it) to the first
  EXPECT_EQ(link.Scrolled, 1);

  ds.DisableControls();
  ds.DisableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  for (ds.First(); !ds.Eof(); ds.Next()) {
  }
  ds.Append();
  ds.Post();
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  EXPECT_EQ(link.Scrolled, 1);
  EXPECT_EQ(link.Changed, 0);
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  EXPECT_EQ(link.Changed, 1);  // one report for everything held back
  EXPECT_EQ(link.Scrolled, 1);
  ds.EnableControls();  // unbalanced: ignored
  EXPECT_FALSE(ds.ControlsDisabled());
}

// Values are kept field by field: texts replaced by shorter and longer ones,
// nulls between values, deleted records and many replacements (which make the
// text pool compact itself) leave every other value as it was.
TEST(MemDataSetStorage, ReplacedAndDeletedValuesLeaveTheOthersIntact) {
  // Forty records are built: a text when i % 3 != 0, otherwise a null text, and a float only for
  // even i. `expected` mirrors the text of each record by position.
  TMemDataSet ds;
  ds.FieldDefs().Add("ID", ftInteger);
  ds.FieldDefs().Add("TEXT", ftMemo);
  ds.FieldDefs().Add("X", ftFloat);
  ds.CreateDataSet();
  std::vector<std::string> expected;
  for (int i = 0; i < 40; ++i) {
    ds.Append();
    ds.Fields(0)->SetAsInteger(i);
    if (i % 3 != 0) {
      // Text length grows with i; for example, i = 4 (record 5) holds "text xxxx".
      expected.push_back("text " + std::string(size_t(i), 'x'));
      ds.Fields(1)->SetAsString(expected.back());
    } else {
      expected.push_back("");  // null
    }
    if (i % 2 == 0) ds.Fields(2)->SetAsFloat(i / 4.0);
    ds.Post();
  }
  // Many replacements of one text, growing and shrinking.
  for (int round = 0; round < 300; ++round) {
    // Record 5 is expected[4]. Its text alternates between 3 and 2000 bytes. The last round, 299,
    // is odd, so the text ends as 2000 copies of 'a' + 299 % 26 = 'a' + 13, which is 'n'.
    ds.SetRecNo(5);
    ds.Edit();
    expected[4] = std::string(size_t(round % 2 ? 2000 : 3), char('a' + round % 26));
    ds.Fields(1)->SetAsString(expected[4]);
    ds.Post();
  }
  // Record 8 (i = 7, and 7 % 3 = 1) had a text, so Clear turns a real value into a null.
  ds.SetRecNo(8);
  ds.Edit();
  ds.Fields(1)->Clear();  // a text becomes null
  ds.Post();
  expected[7] = "";
  // Records are deleted from the highest number down, so each deletion leaves the lower record
  // numbers and the matching `expected` indexes unchanged.
  for (int rec : {20, 10, 1}) {  // deletions (record numbers from 1)
    ds.SetRecNo(rec);
    ds.Delete();
    expected.erase(expected.begin() + (rec - 1));
  }
  // 40 records minus 3 deletions leaves 37.
  ASSERT_EQ(ds.RecordCount(), 37);
  int n = 0;
  for (ds.First(); !ds.Eof(); ds.Next(), ++n) {
    const int id = ds.Fields(0)->AsInteger();
    EXPECT_EQ(ds.Fields(1)->AsString(), expected[size_t(n)]) << "record " << n;
    EXPECT_EQ(ds.Fields(1)->IsNull(), expected[size_t(n)].empty()) << "record " << n;
    // Floats are checked against the record's ID rather than its position, because the deletions
    // shifted the positions.
    EXPECT_EQ(ds.Fields(2)->IsNull(), id % 2 != 0);
    if (id % 2 == 0) {
      EXPECT_EQ(ds.Fields(2)->AsFloat(), id / 4.0);
    }
  }
}

// A text of 16 MiB or more is kept with its length beside it.
TEST(MemDataSetStorage, KeepsTextsOfAnyLength) {
  // The memo holds 2^24 + 3 bytes. The short field stored after it must survive both the huge text
  // and its replacement by a short one.
  TMemDataSet ds;
  ds.FieldDefs().Add("M", ftMemo);
  ds.FieldDefs().Add("S", ftString, 5);
  ds.CreateDataSet();
  const std::string huge = std::string(size_t(1) << 24, 'h') + "end";
  ds.Append();
  ds.Fields(0)->SetAsString(huge);
  ds.Fields(1)->SetAsString("after");
  ds.Post();
  EXPECT_EQ(ds.Fields(0)->AsString(), huge);
  EXPECT_EQ(ds.Fields(1)->AsString(), "after");
  ds.Edit();
  ds.Fields(0)->SetAsString("short");
  ds.Post();
  EXPECT_EQ(ds.Fields(0)->AsString(), "short");
  EXPECT_EQ(ds.Fields(1)->AsString(), "after");
}

// A value stored in another form than the field's own (SetData takes any)
// comes back in that form.
TEST(MemDataSetStorage, KeepsTheFormAValueWasStoredIn) {
  // SetData accepts any form, so an integer field can hold a string and a string field an int64.
  // The S field of the second record is never set and stays null.
  TMemDataSet ds;
  ds.FieldDefs().Add("I", ftInteger);
  ds.FieldDefs().Add("S", ftString, 5);
  ds.CreateDataSet();
  ds.Append();
  ds.Fields(0)->SetData(std::string("text"));
  ds.Fields(1)->SetData(int64_t(7));
  ds.Post();
  ds.Append();
  ds.Fields(0)->SetData(2.5);
  ds.Post();
  ds.First();
  // std::get throws if the variant holds another alternative, so each line also checks the form
  // the value came back in.
  EXPECT_EQ(std::get<std::string>(ds.Fields(0)->Data()), "text");
  EXPECT_EQ(std::get<int64_t>(ds.Fields(1)->Data()), 7);
  ds.Next();
  EXPECT_EQ(std::get<double>(ds.Fields(0)->Data()), 2.5);
  EXPECT_TRUE(ds.Fields(1)->IsNull());
}

// Bulk calls take a record index, then a field index, both counted from 0, then the value. They
// fill records made by AppendRecords without Append or Post. Only an index inside the records and
// fields is accepted; index 3 is one past both.
TEST(MemDataSetStorage, BulkLoadingStoresValuesAndReportsOnce) {
  TMemDataSet ds;
  ds.FieldDefs().Add("I", ftLargeint);
  ds.FieldDefs().Add("D", ftDate);
  ds.FieldDefs().Add("S", ftString, 10);
  ds.CreateDataSet();
  TDataSource source;
  source.SetDataSet(&ds);
  TCountingLink link;
  link.SetDataSource(&source);
  ds.DisableControls();
  ds.AppendRecords(3);
  ds.StoreInteger(0, 0, -5);
  ds.StoreFloat(1, 1, EncodeDate(2024, 3, 5));
  ds.StoreText(2, 2, "中文");
  ds.StoreText(0, 2, "");
  EXPECT_THROW(ds.StoreInteger(3, 0, 1), EListError);
  EXPECT_THROW(ds.StoreText(0, 3, "x"), EListError);
  EXPECT_EQ(link.Changed, 0);
  ds.EnableControls();
  EXPECT_EQ(link.Changed, 1);
  EXPECT_EQ(ds.RecNo(), 3);  // the last record appended is current
  ds.First();
  EXPECT_EQ(ds.Fields(0)->AsLargeInt(), -5);
  EXPECT_TRUE(ds.Fields(1)->IsNull());
  // StoreText(0, 2, "") stored an empty text, so the field is not null even though it reads as "".
  EXPECT_FALSE(ds.Fields(2)->IsNull());  // an empty text, not a null
  ds.Next();
  EXPECT_EQ(ds.Fields(1)->AsString(), "2024-03-05");
  ds.Next();
  EXPECT_EQ(ds.Fields(2)->AsString(), "中文");
  // While a record is being appended, both AppendRecords and the Store calls are refused.
  ds.Append();
  EXPECT_THROW(ds.AppendRecords(1), EDatabaseError);
  EXPECT_THROW(ds.StoreInteger(0, 0, 1), EDatabaseError);
  ds.Cancel();
}

// A loader's buffer as the text pool: values point into it, the pool is not
// compacted while they are stored (positions stay valid), and afterwards
// the bytes no value uses go once they are most of it.
TEST(MemDataSetStorage, AdoptedTextPoolServesTextsInPlace) {
  // The pool is 200,009 bytes: "abc", 200,000 nines and the 6 UTF-8 bytes of "中文". StorePoolText
  // takes a record, a field, an offset and a length. Its range must lie inside the pool: size - 2
  // with length 3 runs one byte past the end.
  TMemDataSet ds;
  ds.FieldDefs().Add("S", ftString, 10);
  ds.FieldDefs().Add("I", ftInteger);
  ds.CreateDataSet();
  ds.AppendRecords(3);
  const std::string bytes = "abc" + std::string(200000, '9') + "中文";
  ds.AdoptTextPool(TLargeVector<char>(bytes.begin(), bytes.end()));
  EXPECT_THROW(ds.StorePoolText(0, 0, bytes.size() - 2, 3), EListError);
  EXPECT_THROW(ds.StorePoolText(0, 0, bytes.size() + 1, 0), EListError);
  ds.StorePoolText(0, 0, 0, 3);
  // A text stored the ordinary way while the pool is all waste: no compaction.
  ds.StoreText(1, 0, "own");
  // The last 6 bytes of the pool are "中文".
  ds.StorePoolText(2, 0, bytes.size() - 6, 6);
  // Reads field 0 of every record in order, moving the cursor to do it.
  const auto texts = [&ds] {
    std::vector<std::string> out;
    for (ds.First(); !ds.Eof(); ds.Next()) out.push_back(ds.Fields(0)->AsString());
    return out;
  };
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "own", "中文"}));
  ds.TrimTextPool();  // 200,000 bytes of waste: the texts move together
  EXPECT_EQ(texts(), (std::vector<std::string>{"abc", "own", "中文"}));
  ds.First();
  ds.Edit();
  // Texts that moved when the pool was trimmed can still be replaced by an ordinary edit.
  ds.Fields(0)->SetAsString("abcdef");
  ds.Post();
  EXPECT_EQ(texts(), (std::vector<std::string>{"abcdef", "own", "中文"}));
  // Only a dataset without texts takes a pool.
  EXPECT_THROW(ds.AdoptTextPool(TLargeVector<char>(3, 'x')), EDatabaseError);
}

// Link.Active reaches 2 because the data source is attached before CreateDataSet opens the
// dataset; each of those steps reports once. When the dataset goes out of scope, the source must
// stop pointing at it.
TEST(DataSource, ForgetsADataSetThatIsFreed) {
  TDataSource source;
  TCountingLink link;
  link.SetDataSource(&source);
  {
    TMemDataSet ds;
    ds.FieldDefs().Add("A", ftInteger);
    source.SetDataSet(&ds);
    ds.CreateDataSet();
    EXPECT_EQ(link.Active, 2);  // attached, then opened
  }
  EXPECT_EQ(source.DataSet(), nullptr);
}

// "Name" and "NAME" count as the same name. ftCursor is accepted by Add and only refused when
// CreateDataSet builds the fields.
TEST(FieldDefs, RejectDuplicateNamesAndUnsupportedTypes) {
  TMemDataSet ds;
  ds.FieldDefs().Add("Name", ftString, 5);
  EXPECT_THROW(ds.FieldDefs().Add("NAME", ftInteger), EDatabaseError);
  ds.FieldDefs().Add("C", ftCursor);
  EXPECT_THROW(ds.CreateDataSet(), EDatabaseError);
}

}  // namespace
}  // namespace kv
