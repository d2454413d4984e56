// A shell automation service for tests: answers the spreadsheet presence
// test as told and records every question and every file opened.
#pragma once

#include <string>
#include <vector>

#include "platform/system/ShellAutomation.h"

namespace kv::testing {

class TRecordingShellAutomation : public TShellAutomation {
 public:
  bool Installed = true;
  int PresenceTests = 0;
  std::vector<std::string> Opened;

  bool SpreadsheetInstalled() override {
    ++PresenceTests;
    return Installed;
  }
  void ShellOpen(const std::string& AFileName) override { Opened.push_back(AFileName); }
};

}  // namespace kv::testing
