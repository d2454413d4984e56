// Running `kvpublic export`: the command line's request handed to the export
// job, its progress on stderr, its overwrite question on the terminal, and
// its outcome as the command line's lines and exit code.
#pragma once

#include <string>

#include "app/Request.h"

namespace kv::app {

// Runs an export and returns the exit code (ExitWritten, ExitError or
// ExitNothingWritten).  On success one line naming the file goes to stdout;
// otherwise the error or the reason nothing was written goes to stderr.
int RunExport(const TExportRequest& ARequest);

}  // namespace kv::app
