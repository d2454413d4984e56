// The word processor service over the installed office suite.
//
// Built only when the office SDK was found at configure time (KV_HAVE_UNO);
// the implementation lives in platform/office/uno/.  The service starts one office
// process of its own on first use (headless unless the document is to be
// shown and a display is there to show it), talks to it over the office's
// component bridge, reuses it for later documents and ends it when this
// process ends.
#pragma once

#include <memory>

#include "platform/office/WordProcessor.h"

namespace kv {

struct TOfficeWordOptions {
  // Mirror the document into the office while it is being typed (a visible
  // document does this on its own so that the user sees it grow); otherwise
  // it is sent once, when it is saved.
  bool Live = false;
  // How often a mirrored document is brought up to date, at most.
  int LiveIntervalMs = 300;
};

// True when this build can drive the office suite at all.
bool OfficeWordProcessorAvailable();

// A word processor document in the office.  Raises EOleSysError when the
// office program is not installed (no "soffice" on the PATH) or this build
// has no office support; the office process itself starts on FileNew.
std::unique_ptr<IWordProcessor> CreateOfficeWordProcessor(const TOfficeWordOptions& AOptions = {});

}  // namespace kv
