// The recording word processor service.
#include "platform/office/RecordingWordProcessor.h"

#include <fstream>
#include <memory>

#include "platform/system/ReplacingFiles.h"

namespace kv {

namespace {

class TRecordingWordProcessor : public IWordProcessor {
 public:
  // Record throws when the recorder's FailCreate is set, so a failed creation is logged as "Create
  // failed" and the object is never made; no "Release" follows it, because the destructor of an
  // object whose constructor threw does not run.
  explicit TRecordingWordProcessor(TWordProcessorRecorder& ARecorder) : FRecorder(ARecorder) {
    FRecorder.Record("Create", "");
  }
  // Pushed directly instead of going through Record, so a release never throws from the destructor
  // and FailOn cannot reach it.
  ~TRecordingWordProcessor() override { FRecorder.Calls.push_back("Release"); }

  void AppShow() override { FRecorder.Record("AppShow", ""); }
  // Each command records first and changes the document after, so a call made to fail by FailOn
  // appears in Calls but leaves Document as it was.
  void FileNew() override {
    FRecorder.Record("FileNew", "");
    FRecorder.Document.Clear();
  }
  void Insert(const std::string& AText) override {
    FRecorder.Record("Insert", RecordedText(AText));
    FRecorder.Document.Insert(AText);
  }
  void InsertPicture(const std::string& ABitmap) override {
    int width = 0, height = 0;
    // The result is ignored: bytes that are no BMP record as 0x0, and Document.InsertPicture then
    // raises EOleException after the call is already recorded.
    WordBitmapSize(ABitmap, width, height);
    FRecorder.Record("InsertPicture", std::to_string(width) + "x" + std::to_string(height) + ", " +
                                          std::to_string(ABitmap.size()) + " bytes");
    FRecorder.Document.InsertPicture(ABitmap);
  }
  void LineUp(int ACount, int AExtend) override {
    FRecorder.Record("LineUp", std::to_string(ACount) + ", " + std::to_string(AExtend));
    FRecorder.Document.LineUp(ACount, AExtend);
  }
  void LineDown(int ACount, int AExtend) override {
    FRecorder.Record("LineDown", std::to_string(ACount) + ", " + std::to_string(AExtend));
    FRecorder.Document.LineDown(ACount, AExtend);
  }
  void TextToTable(int AConvertFrom, int ANumColumns) override {
    FRecorder.Record("TextToTable",
                     "ConvertFrom=" + std::to_string(AConvertFrom) + ", NumColumns=" + std::to_string(ANumColumns));
    FRecorder.Document.TextToTable(AConvertFrom, ANumColumns);
  }
  void FileSaveAs(const std::string& AName, int AFormat) override {
    FRecorder.Record("FileSaveAs", "Name=" + RecordedText(AName) + ", Format=" + std::to_string(AFormat));
    // The document as text: a line per paragraph and per table row, cells
    // separated by tabs, pictures as "[picture N]".
    std::string text;
    // Paragraph texts are written as they stand, while table cells go through ForEachWordPiece so
    // that their picture marks become "[picture N]".
    for (const TWordItem& item : FRecorder.Document.Items()) {
      if (!item.IsTable) {
        text += item.Text + "\n";
        continue;
      }
      for (const auto& row : item.Table.Rows) {
        for (size_t c = 0; c < row.size(); ++c) {
          if (c) text += '\t';
          ForEachWordPiece(
              row[c], [&](const std::string& APiece) { text += APiece; },
              [&](size_t AIndex) { text += "[picture " + std::to_string(AIndex) + "]"; });
        }
        text += "\n";
      }
    }
    // The text lands at ReplacementPath(AName), not at AName itself; closing before the check
    // makes a failed open, write or flush all show in the stream state, and only a save that got
    // through is added to SavedAs.
    std::ofstream out(ReplacementPath(AName), std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw EOleException("FileSaveAs: cannot write " + AName);
    FRecorder.SavedAs.push_back(AName);
  }

 private:
  TWordProcessorRecorder& FRecorder;
};

}  // namespace

// Example: the three characters a, CR, b become "a\rb" with the quotes; every other byte, UTF-8
// included, is copied unchanged.
std::string RecordedText(const std::string& AText) {
  std::string out = "\"";
  for (char c : AText) {
    switch (c) {
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

void TWordProcessorRecorder::Record(const std::string& AName, const std::string& AArgs) {
  // "Create" is recorded bare and every other call as name(args); LineUp with 2 and 2 gives
  // "LineUp(2, 2)".
  Calls.push_back(AName == "Create" ? AName : AName + "(" + AArgs + ")");
  if (AName == "Create" && FailCreate) {
    Calls.back() += " failed";
    throw EOleSysError(std::string("Invalid class string: ") + WordProcessorClassName);
  }
  // The countdown only moves on calls with the failing name: FailOn("Insert", 2) lets the first
  // Insert through and fails the second; after that the count is below zero and that name no
  // longer fails.
  if (AName == FFailName && --FFailOccurrence == 0) throw EOleException(AName + " failed (as the test asked)");
}

TWordProcessorFactory TWordProcessorRecorder::Factory() {
  // The factory holds this recorder by pointer and each object holds a reference to it, so the
  // recorder must outlive the factory and every object the factory made.
  return [this]() -> std::unique_ptr<IWordProcessor> { return std::make_unique<TRecordingWordProcessor>(*this); };
}

}  // namespace kv
