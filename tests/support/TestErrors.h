// Test helpers for errors: the message of the exception an action raises.
#pragma once

#include <gtest/gtest.h>

#include <string>

namespace kv::testing {

// Runs AAction and answers the message of the TException it raised ("" when
// it raised none; any other exception passes through and fails the test).
template <class TException, class TAction>
std::string MessageOf(TAction&& AAction) {
  try {
    AAction();
  } catch (const TException& e) {
    return e.Message();
  }
  return "";
}

// Success when AAction raises TException with exactly AMessage; otherwise a
// failure that says what was raised instead.
template <class TException, class TAction>
::testing::AssertionResult Raises(TAction&& AAction, const std::string& AMessage) {
  try {
    AAction();
  } catch (const TException& e) {
    if (e.Message() == AMessage) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "raised \"" << e.Message() << "\", expected \"" << AMessage << "\"";
  }
  return ::testing::AssertionFailure() << "raised nothing, expected \"" << AMessage << "\"";
}

}  // namespace kv::testing
