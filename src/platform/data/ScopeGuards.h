// Cleanup that runs when a scope is left, whether normally or by an error:
// the stand-in for the class library's protected blocks.
//
// A guard undoes one thing (re-enables a dataset's controls, returns it to
// its record, ends an update lock, runs a step) in its destructor.  When the
// scope is left by an error, a failure of the cleanup itself is swallowed so
// that the original error goes on unchanged; when the scope is left normally,
// a failure of the cleanup is raised like any other error.
#pragma once

#include <exception>
#include <functional>
#include <utility>

#include "platform/data/DB.h"

namespace kv {

// Runs AAction when the scope is left.
template <class TAction>
class TScopeExit {
 public:
  explicit TScopeExit(TAction AAction) : FAction(std::move(AAction)), FUnwinding(std::uncaught_exceptions()) {}
  ~TScopeExit() noexcept(false) {
    if (std::uncaught_exceptions() > FUnwinding) {
      try {
        FAction();
      } catch (...) {
        // the error that is leaving the scope matters more
      }
    } else {
      FAction();
    }
  }
  TScopeExit(const TScopeExit&) = delete;
  TScopeExit& operator=(const TScopeExit&) = delete;

 private:
  TAction FAction;
  int FUnwinding;
};

// Runs a step when the scope is left: TScopeExit with a plain function
// object, for members and for steps chosen at run time.
using TCleanup = TScopeExit<std::function<void()>>;

// Stops a dataset's notifications to its data sources for the scope
// (DisableControls now, EnableControls when the scope is left).
class TDisabledControls {
 public:
  explicit TDisabledControls(TDataSet& ADataSet)
      : FEnable((ADataSet.DisableControls(), [&ADataSet] { ADataSet.EnableControls(); })) {}

 private:
  TCleanup FEnable;
};

// Keeps a dataset's current record for the scope (its bookmark now, back to
// it when the scope is left).
class TDataSetPosition {
 public:
  explicit TDataSetPosition(TDataSet& ADataSet)
      : FRestore([&ADataSet, bookmark = ADataSet.Bookmark()] { ADataSet.SetBookmark(bookmark); }) {}

 private:
  TCleanup FRestore;
};

}  // namespace kv
