// The word processor service over the office suite's component bridge.
//
// The commands work on a TWordDocument held here; the office document is
// rebuilt from it when it is saved (one import of an OpenDocument package
// per table, pictures included, the page turned as the table's layout asks),
// and, for a document the user watches, mirrored every few tenths of a
// second while it is typed (new rows of a growing table go over in batches,
// pictures as placeholders).  Either way the rows cross the process boundary
// in bulk, never a call per cell.
//
// The document is stored under the temporary name of the target's
// TReplacingFiles set, then checked: a file the office did not write whole
// (a full disk that the office does not report) is an error, and the
// target keeps its old content.
#include "platform/office/OfficeWordProcessor.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <initializer_list>

#include <com/sun/star/awt/XWindow.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/document/XDocumentInsertable.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/sheet/XCellRangeData.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/table/XTableRows.hpp>
#include <com/sun/star/text/ControlCharacter.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextCursor.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>
#include <osl/file.hxx>

#include <fcntl.h>

#include "platform/office/CompoundFileCheck.h"
#include "platform/system/PrivateFolder.h"
#include "platform/system/ReplacingFiles.h"
#include "platform/office/WordDocument.h"
#include "platform/office/WordOdt.h"
#include "platform/office/WordTableLayout.h"
#include "platform/office/WordText.h"
#include "platform/office/uno/OfficeProcess.h"

namespace kv {

using namespace com::sun::star;
using office::TOfficeProcess;

namespace {

// In how many rows at a time a watched document gets new rows; one up to
// this many cells is simply rebuilt when it changed otherwise.
constexpr int LiveBatchRows = 100;
constexpr size_t LiveRebuildCells = 5000;

rtl::OUString ToOUString(const std::string& AText) {
  return rtl::OUString(AText.data(), static_cast<sal_Int32>(AText.size()), RTL_TEXTENCODING_UTF8);
}

std::string ToUtf8(const rtl::OUString& AText) { return rtl::OUStringToOString(AText, RTL_TEXTENCODING_UTF8).getStr(); }

// Document text in the office's form: its line break is "\n", a picture
// is its placeholder "[图片 W×H]".
rtl::OUString OfficeText(const std::string& AText, const std::vector<TWordPicture>& APictures) {
  std::string text;
  ForEachWordPiece(
      AText, [&](const std::string& APiece) { text += WordDocumentText(APiece); },
      [&](size_t AIndex) {
        if (AIndex < APictures.size())
          text += "[图片 " + std::to_string(APictures[AIndex].Width) + "×" + std::to_string(APictures[AIndex].Height) +
                  "]";
      });
  for (char& c : text)
    if (c == '\v') c = '\n';
  return ToOUString(text);
}

rtl::OUString FileUrl(const std::string& APath) {
  rtl::OUString url;
  if (osl::FileBase::getFileURLFromSystemPath(ToOUString(APath), url) != osl::FileBase::E_None)
    throw EOleException("not a file name: " + APath);
  return url;
}

beans::PropertyValue Property(const char* AName, const uno::Any& AValue) {
  beans::PropertyValue p;
  p.Name = rtl::OUString::createFromAscii(AName);
  p.Value = AValue;
  return p;
}

uno::Sequence<beans::PropertyValue> Properties(std::initializer_list<beans::PropertyValue> AItems) {
  return uno::Sequence<beans::PropertyValue>(AItems.begin(), static_cast<sal_Int32>(AItems.size()));
}

// Removes the empty paragraph that stays in front of a table imported at
// the very start of the document.
void RemoveFirstParagraph(const uno::Reference<text::XText>& AText) {
  uno::Reference<container::XEnumerationAccess> access(AText, uno::UNO_QUERY_THROW);
  uno::Reference<container::XEnumeration> parts = access->createEnumeration();
  if (!parts->hasMoreElements()) return;
  uno::Reference<lang::XServiceInfo> first(parts->nextElement(), uno::UNO_QUERY);
  if (!first.is() || !first->supportsService("com.sun.star.text.Paragraph")) return;
  uno::Reference<text::XTextRange> range(first, uno::UNO_QUERY_THROW);
  if (range->getString().isEmpty()) uno::Reference<lang::XComponent>(first, uno::UNO_QUERY_THROW)->dispose();
}

// The rendered shape of a document item: what the office holds of it.
struct TSyncedItem {
  bool IsTable = false;
  std::string Text;
  uint64_t Revision = 0;
  int Columns = 0;
  size_t Rows = 0;
};

class TOfficeWordProcessor : public IWordProcessor {
 public:
  explicit TOfficeWordProcessor(const TOfficeWordOptions& AOptions) : FOptions(AOptions) {}
  ~TOfficeWordProcessor() override;

  void AppShow() override;
  void FileNew() override;
  void Insert(const std::string& AText) override { Edit([&] { FModel.Insert(AText); }, false); }
  void InsertPicture(const std::string& ABitmap) override {
    Edit([&] { FModel.InsertPicture(ABitmap); }, false);
  }
  void LineUp(int ACount, int AExtend) override { Edit([&] { FModel.LineUp(ACount, AExtend); }, false); }
  void LineDown(int ACount, int AExtend) override { Edit([&] { FModel.LineDown(ACount, AExtend); }, true); }
  void TextToTable(int AConvertFrom, int ANumColumns) override {
    Edit([&] { FModel.TextToTable(AConvertFrom, ANumColumns); }, true);
  }
  void FileSaveAs(const std::string& AName, int AFormat) override;

 private:
  // Runs a command on the model.  A watched document is brought up to date
  // after the commands that complete a table row (ASyncPoint), where typed
  // text has become table cells, at most every LiveIntervalMs.
  template <class F>
  void Edit(F AChange, bool ASyncPoint) {
    if (!FDocument.is()) throw EOleException("there is no document (FileNew was not called)");
    AChange();
    if (FLive && ASyncPoint &&
        std::chrono::steady_clock::now() - FLastSync >= std::chrono::milliseconds(FOptions.LiveIntervalMs))
      Sync(false);
  }
  // Brings the office document up to FModel: new rows of grown tables when
  // nothing else changed, else a rebuild (when AForce, or when small).
  void Sync(bool AForce);
  bool AppendRows();
  void Rebuild();
  void ImportTable(const uno::Reference<text::XTextCursor>& ACursor, const TWordTable& ATable, int AIndex);
  uno::Reference<text::XTextTable> TableAt(int AIndex);
  void CloseDocument();
  // Turns the page and sets its size and margins as the tables' layouts ask.
  void SetUpPage();
  // Stores the document as a Word 97 file at APath and checks it is whole.
  void Store(const std::string& APath);

  TOfficeWordOptions FOptions;
  bool FShow = false;
  bool FLive = false;
  TWordDocument FModel;
  uno::Reference<lang::XComponent> FDocument;
  std::vector<TSyncedItem> FSynced;
  uint64_t FSyncedChange = 0;
  std::chrono::steady_clock::time_point FLastSync;
};

// An office call failing becomes the automation error of the command.
template <class F>
void Guarded(const char* ACommand, F ACall) {
  try {
    ACall();
  } catch (const uno::Exception& e) {
    throw EOleException(std::string(ACommand) + ": " + ToUtf8(e.Message));
  }
}

TOfficeWordProcessor::~TOfficeWordProcessor() {
  // A document nobody can see is of no further use once it was saved.
  if (!FShow || !TOfficeProcess::Instance().Visible()) CloseDocument();
}

void TOfficeWordProcessor::CloseDocument() {
  if (!FDocument.is()) return;
  try {
    uno::Reference<util::XCloseable> closeable(FDocument, uno::UNO_QUERY);
    if (closeable.is()) closeable->close(true);
  } catch (...) {
  }
  try {
    FDocument.clear();
  } catch (...) {
  }
}

void TOfficeWordProcessor::AppShow() {
  FShow = true;
  if (!FDocument.is() || !TOfficeProcess::Instance().Visible()) return;
  Guarded("AppShow", [&] {
    uno::Reference<frame::XModel> model(FDocument, uno::UNO_QUERY_THROW);
    model->getCurrentController()->getFrame()->getContainerWindow()->setVisible(true);
  });
  FLive = true;
}

void TOfficeWordProcessor::FileNew() {
  if (!FShow || !TOfficeProcess::Instance().Visible()) CloseDocument();
  uno::Reference<frame::XDesktop2> desktop;
  try {
    desktop = TOfficeProcess::Instance().Desktop(FShow);
  } catch (const uno::Exception& e) {
    throw EOleSysError("the office cannot be started: " + ToUtf8(e.Message));
  }
  bool visible = FShow && TOfficeProcess::Instance().Visible();
  Guarded("FileNew", [&] {
    uno::Sequence<beans::PropertyValue> args = Properties({Property("Hidden", uno::Any(!visible))});
    FDocument = desktop->loadComponentFromURL("private:factory/swriter", "_blank", 0, args);
    if (!FDocument.is()) throw uno::RuntimeException("the office made no text document");
  });
  if (!visible) {
    // A document nobody watches is laid out as one long page: laying a big
    // table out in pages takes the office time that grows with the square
    // of its rows, and the saved file does not keep the view.
    Guarded("FileNew", [&] {
      uno::Reference<frame::XModel> model(FDocument, uno::UNO_QUERY_THROW);
      uno::Reference<view::XViewSettingsSupplier> view(model->getCurrentController(), uno::UNO_QUERY);
      if (view.is()) view->getViewSettings()->setPropertyValue("ShowOnlineLayout", uno::Any(true));
    });
  }
  FModel.Clear();
  FSynced.assign(1, TSyncedItem{});
  FSyncedChange = FModel.ChangeCount();
  FLive = visible || FOptions.Live;
  FLastSync = std::chrono::steady_clock::now();
}

void TOfficeWordProcessor::FileSaveAs(const std::string& AName, int AFormat) {
  if (!FDocument.is()) throw EOleException("FileSaveAs: there is no document (FileNew was not called)");
  if (AFormat != 0) throw EOleException("FileSaveAs: format " + std::to_string(AFormat) + " is not supported");
  // The whole document goes over once more: pictures and the page's layout
  // included, whatever a watched document showed while it was typed.
  Guarded("updating the document", [&] {
    Rebuild();
    SetUpPage();
  });
  const std::string temporary = ReplacementPath(AName);
  if (temporary != AName) {
    Store(temporary);
    return;
  }
  // Nobody replaces the target for us: a set of our own does.
  TReplacingFiles target;
  Store(target.AddFile(AName));
  target.Commit();
}

void TOfficeWordProcessor::Store(const std::string& APath) {
  std::error_code ec;
  std::string path = std::filesystem::absolute(APath, ec).string();
  if (ec) throw EOleException("FileSaveAs: not a file name: " + ReplacedFileName(APath));
  Guarded("FileSaveAs", [&] {
    uno::Reference<frame::XStorable> storable(FDocument, uno::UNO_QUERY_THROW);
    uno::Sequence<beans::PropertyValue> args = Properties(
        {Property("FilterName", uno::Any(rtl::OUString("MS Word 97"))), Property("Overwrite", uno::Any(true))});
    storable->storeAsURL(FileUrl(path), args);
  });
  // What the office wrote must be whole and on the disk before it may
  // replace anything.
  std::string why;
  if (!IsWholeCompoundFile(path, why))
    throw EOleException("FileSaveAs: the office did not save \"" + ReplacedFileName(APath) + "\" completely (" + why +
                        "; is the disk full?)");
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  const bool synced = fd >= 0 && ::fsync(fd) == 0;
  if (fd >= 0) ::close(fd);
  if (!synced)
    throw EOleException("FileSaveAs: \"" + ReplacedFileName(APath) + "\" could not be written to the disk: " +
                        std::strerror(errno));
}

void TOfficeWordProcessor::SetUpPage() {
  bool landscape = false;
  for (const TWordTable* table : FModel.Tables())
    landscape = landscape || LayoutWordTable(*table, FModel.Pictures()).Landscape;
  uno::Reference<style::XStyleFamiliesSupplier> families(FDocument, uno::UNO_QUERY_THROW);
  uno::Reference<container::XNameAccess> pageStyles(families->getStyleFamilies()->getByName("PageStyles"),
                                                    uno::UNO_QUERY_THROW);
  uno::Reference<beans::XPropertySet> page(pageStyles->getByName("Standard"), uno::UNO_QUERY_THROW);
  // Sizes in hundredths of a millimetre.
  auto hmm = [](double ACm) { return uno::Any(static_cast<sal_Int32>(ACm * 1000 + 0.5)); };
  page->setPropertyValue("IsLandscape", uno::Any(landscape));
  page->setPropertyValue("Width", hmm(landscape ? WordPageLongCm : WordPageShortCm));
  page->setPropertyValue("Height", hmm(landscape ? WordPageShortCm : WordPageLongCm));
  for (const char* margin : {"LeftMargin", "RightMargin", "TopMargin", "BottomMargin"})
    page->setPropertyValue(rtl::OUString::createFromAscii(margin), hmm(WordPageMarginCm));
}

void TOfficeWordProcessor::Sync(bool AForce) {
  FLastSync = std::chrono::steady_clock::now();
  if (FModel.ChangeCount() == FSyncedChange) return;
  Guarded("updating the document", [&] {
    if (AppendRows()) return;
    size_t cells = 0;
    for (const TWordItem& item : FModel.Items())
      cells += item.IsTable ? item.Table.Rows.size() * static_cast<size_t>(item.Table.Columns) : 1;
    if (AForce || cells <= LiveRebuildCells) Rebuild();
  });
  FLastSync = std::chrono::steady_clock::now();
}

// The office document's tables in document order (they are made in order).
uno::Reference<text::XTextTable> TOfficeWordProcessor::TableAt(int AIndex) {
  uno::Reference<text::XTextTablesSupplier> supplier(FDocument, uno::UNO_QUERY_THROW);
  uno::Reference<container::XIndexAccess> tables(supplier->getTextTables(), uno::UNO_QUERY_THROW);
  return uno::Reference<text::XTextTable>(tables->getByIndex(AIndex), uno::UNO_QUERY_THROW);
}

bool TOfficeWordProcessor::AppendRows() {
  const std::vector<TWordItem>& items = FModel.Items();
  if (items.size() != FSynced.size()) return false;
  for (size_t i = 0; i < items.size(); ++i) {
    const TWordItem& item = items[i];
    const TSyncedItem& synced = FSynced[i];
    if (item.IsTable != synced.IsTable) return false;
    if (!item.IsTable && item.Text != synced.Text) return false;
    if (item.IsTable && (item.Table.Revision != synced.Revision || item.Table.Columns != synced.Columns ||
                         item.Table.Rows.size() < synced.Rows))
      return false;
  }
  int tableIndex = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!items[i].IsTable) continue;
    const TWordTable& table = items[i].Table;
    TSyncedItem& synced = FSynced[i];
    if (table.Rows.size() > synced.Rows) {
      uno::Reference<text::XTextTable> office = TableAt(tableIndex);
      uno::Reference<table::XCellRange> range(office, uno::UNO_QUERY_THROW);
      while (synced.Rows < table.Rows.size()) {
        int first = static_cast<int>(synced.Rows);
        int count = static_cast<int>(std::min<size_t>(LiveBatchRows, table.Rows.size() - synced.Rows));
        office->getRows()->insertByIndex(first, count);
        uno::Sequence<uno::Sequence<uno::Any>> data(count);
        for (int r = 0; r < count; ++r) {
          uno::Sequence<uno::Any> row(table.Columns);
          for (int c = 0; c < table.Columns; ++c)
            row.getArray()[c] <<= OfficeText(table.Rows[first + r][c], FModel.Pictures());
          data.getArray()[r] = row;
        }
        uno::Reference<sheet::XCellRangeData> cells(
            range->getCellRangeByPosition(0, first, table.Columns - 1, first + count - 1), uno::UNO_QUERY_THROW);
        cells->setDataArray(data);
        synced.Rows += static_cast<size_t>(count);
      }
    }
    ++tableIndex;
  }
  FSyncedChange = FModel.ChangeCount();
  return true;
}

void TOfficeWordProcessor::Rebuild() {
  uno::Reference<text::XTextDocument> document(FDocument, uno::UNO_QUERY_THROW);
  uno::Reference<frame::XModel> model(FDocument, uno::UNO_QUERY_THROW);
  model->lockControllers();
  try {
    // Empty the document: its tables first, then the text.
    uno::Reference<text::XTextTablesSupplier> supplier(FDocument, uno::UNO_QUERY_THROW);
    uno::Reference<container::XIndexAccess> tables(supplier->getTextTables(), uno::UNO_QUERY_THROW);
    for (sal_Int32 i = tables->getCount(); i > 0; --i)
      uno::Reference<lang::XComponent>(tables->getByIndex(i - 1), uno::UNO_QUERY_THROW)->dispose();
    uno::Reference<text::XText> text = document->getText();
    text->setString(rtl::OUString());

    const std::vector<TWordItem>& items = FModel.Items();
    int tableIndex = 0;
    for (size_t i = 0; i < items.size(); ++i) {
      uno::Reference<text::XTextCursor> cursor = text->createTextCursor();
      uno::Reference<text::XTextRange> at(cursor.get());
      cursor->gotoEnd(false);
      if (items[i].IsTable) {
        // The import puts the table after the paragraph it is given, and
        // leaves a paragraph after the table for what follows.
        ImportTable(cursor, items[i].Table, tableIndex++);
        if (i == 0) RemoveFirstParagraph(text);
      } else {
        text->insertString(at, OfficeText(items[i].Text, FModel.Pictures()), false);
        if (i + 1 < items.size() && !items[i + 1].IsTable)
          text->insertControlCharacter(at, text::ControlCharacter::PARAGRAPH_BREAK, false);
      }
    }
  } catch (...) {
    model->unlockControllers();
    throw;
  }
  model->unlockControllers();

  FSynced.clear();
  for (const TWordItem& item : FModel.Items())
    FSynced.push_back(TSyncedItem{item.IsTable, item.IsTable ? std::string() : item.Text, item.Table.Revision,
                                  item.Table.Columns, item.Table.Rows.size()});
  FSyncedChange = FModel.ChangeCount();
}

// Imports ATable at ACursor as an OpenDocument package, written to a file
// in the office's private temporary folder and removed after the import.
void TOfficeWordProcessor::ImportTable(const uno::Reference<text::XTextCursor>& ACursor, const TWordTable& ATable,
                                       int) {
  std::string file = TOfficeProcess::Instance().TempDir() + "/table-" + RandomHex(8) + ".odt";
  struct TRemove {
    std::string File;
    ~TRemove() { ::unlink(File.c_str()); }
  } remove{file};
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    std::string package = WordTableOdt(ATable, FModel.Pictures());
    out.write(package.data(), static_cast<std::streamsize>(package.size()));
    out.close();
    if (!out) throw EOleException("cannot write the table to " + file);
  }
  uno::Reference<document::XDocumentInsertable> insertable(ACursor, uno::UNO_QUERY_THROW);
  uno::Sequence<beans::PropertyValue> args =
      Properties({Property("FilterName", uno::Any(rtl::OUString("writer8")))});
  insertable->insertDocumentFromURL(FileUrl(file), args);
}

}  // namespace

bool OfficeWordProcessorAvailable() { return true; }

std::unique_ptr<IWordProcessor> CreateOfficeWordProcessor(const TOfficeWordOptions& AOptions) {
  if (office::FindOfficeProgramDir().empty())
    throw EOleSysError(std::string("Invalid class string: ") + WordProcessorClassName +
                       " (the office program soffice is not on the PATH)");
  return std::make_unique<TOfficeWordProcessor>(AOptions);
}

}  // namespace kv
