// The word processor's automation service.
//
// The Word export types text into a new document and turns each typed block
// into a table row, using the command set of the word processor's automation
// object: AppShow, FileNew, Insert, LineUp, TextToTable, LineDown and
// FileSaveAs.  `IWordProcessor` is that command set.  Creating one (the
// "create automation object" step) goes through a factory that the process
// can replace: by default it drives the office suite installed on this
// machine (OfficeWordProcessor.h); tests install a recording fake
// (RecordingWordProcessor.h).
//
// Text arguments are UTF-8.  In typed text "\r" ends a paragraph and "\v"
// is a line break inside a paragraph, as in the automation object's own
// command set; other control characters are left out (a document uses them
// as marks of its own), and what a document cannot hold becomes U+FFFD
// (WordText.h).  `InsertPicture` puts a picture into the text.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/system/Exceptions.h"

namespace kv {

// Automation failures: the server cannot be created or reached (EOleSysError),
// or one of its commands failed (EOleException).
KV_DECLARE_EXCEPTION(EOleError, Exception);
KV_DECLARE_EXCEPTION(EOleSysError, EOleError);
KV_DECLARE_EXCEPTION(EOleException, EOleError);

// The registered name of the automation object the Word export creates.
inline constexpr const char* WordProcessorClassName = "Word.Basic";

// The most columns a table of a Word document holds.
inline constexpr int WordMaxTableColumns = 63;

class IWordProcessor {
 public:
  virtual ~IWordProcessor() = default;
  // Makes the word processor visible to the user.
  virtual void AppShow() = 0;
  // Starts a new, empty document; the insertion point is at its start.
  virtual void FileNew() = 0;
  // Types AText at the insertion point and leaves the insertion point after
  // it; "\r" (also "\n" and "\r\n") ends a paragraph, "\v" breaks a line.
  virtual void Insert(const std::string& AText) = 0;
  // Puts the picture ABitmap (the bytes of a BMP file) at the insertion
  // point, as one character of its paragraph, and leaves the insertion
  // point after it; raises EOleException for bytes that are no BMP picture.
  virtual void InsertPicture(const std::string& ABitmap) = 0;
  // Moves the insertion point ACount lines up (down), stopping at the first
  // (last) line.  A non-zero AExtend extends the selection from where it
  // started instead of collapsing it.
  virtual void LineUp(int ACount, int AExtend) = 0;
  virtual void LineDown(int ACount, int AExtend) = 0;
  // Converts the selected paragraphs into table rows of ANumColumns cells.
  // AConvertFrom 0 makes every paragraph one cell (the only separator
  // supported).  Rows converted right after (before) a table of as many
  // columns join that table.  The new rows stay selected.
  virtual void TextToTable(int AConvertFrom, int ANumColumns) = 0;
  // Saves the document under AName; AFormat 0 is the word processor's own
  // document format (a Word 97 .doc file).  When a TReplacingFiles set holds
  // AName the document goes to the set's temporary name for it
  // (ReplacementPath), to be moved over AName by the set; a save that is
  // not complete raises EOleException.
  virtual void FileSaveAs(const std::string& AName, int AFormat) = 0;
};

// Makes the automation object; raises EOleSysError when it cannot be made.
using TWordProcessorFactory = std::function<std::unique_ptr<IWordProcessor>()>;

// The "create automation object" step for WordProcessorClassName: calls the
// installed factory.  Raises EOleSysError when the word processor is not
// installed or cannot be started.
std::unique_ptr<IWordProcessor> CreateWordProcessor();

// Installs AFactory (an empty one restores the default) and returns the one
// installed before.
TWordProcessorFactory SetWordProcessorFactory(TWordProcessorFactory AFactory);

// Installs a factory for the lifetime of the scope.
class TWordProcessorFactoryScope {
 public:
  explicit TWordProcessorFactoryScope(TWordProcessorFactory AFactory)
      : FPrevious(SetWordProcessorFactory(std::move(AFactory))) {}
  ~TWordProcessorFactoryScope() { SetWordProcessorFactory(std::move(FPrevious)); }
  TWordProcessorFactoryScope(const TWordProcessorFactoryScope&) = delete;
  TWordProcessorFactoryScope& operator=(const TWordProcessorFactoryScope&) = delete;

 private:
  TWordProcessorFactory FPrevious;
};

}  // namespace kv
