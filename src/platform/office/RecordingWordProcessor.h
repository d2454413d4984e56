// A recording word processor service for tests: every call with its
// arguments, in order, and the document those calls make.
//
// The test keeps a `TWordProcessorRecorder` and installs its factory; each
// object the factory makes writes into the recorder, so the calls can be
// read after the caller has released the object.  A call can be made to
// fail (EOleException), and so can the creation (EOleSysError), to test the
// caller's error paths.
#pragma once

#include <string>
#include <vector>

#include "platform/office/WordDocument.h"
#include "platform/office/WordProcessor.h"

namespace kv {

class TWordProcessorRecorder {
 public:
  // The calls in order, one text each: the name and the arguments as the
  // automation object receives them, e.g. `Insert("a\rb\r")`, `LineUp(2, 2)`,
  // `TextToTable(ConvertFrom=0, NumColumns=2)`, `FileSaveAs(Name="x.doc",
  // Format=0)`; the control characters inside texts written as \r, \n, \v.
  // The creation of an object is recorded as `Create`, its release as
  // `Release`.
  std::vector<std::string> Calls;
  // The document made by the calls of the last object created.
  TWordDocument Document;
  // The names passed to FileSaveAs that succeeded.  A save writes the
  // document as text (a line per paragraph and table row, cells separated
  // by tabs) where a word processor would write it (ReplacementPath).
  std::vector<std::string> SavedAs;

  // The factory to install (TWordProcessorFactoryScope).
  TWordProcessorFactory Factory();

  // The creation fails (the word processor counts as not installed).
  bool FailCreate = false;
  // The call named AName fails (its AOccurrence-th use, counted from 1) after
  // it has been recorded.
  void FailOn(const std::string& AName, int AOccurrence = 1) {
    FFailName = AName;
    FFailOccurrence = AOccurrence;
  }

  // Called by the recording objects.
  void Record(const std::string& AName, const std::string& AArgs);

 private:
  std::string FFailName;
  int FFailOccurrence = 0;
};

// A text as the recorder writes it: quoted, with CR, LF, VT, tab, the quote
// and the backslash written as \r, \n, \v, \t, \" and \\ (C escapes).
std::string RecordedText(const std::string& AText);

}  // namespace kv
