// The process-wide list of clean-ups that run when a termination signal
// ends the process: temporary files of exports, private office folders.
//
// One set of handlers for SIGINT, SIGTERM, SIGHUP and SIGXFSZ is installed
// with the first clean-up (signals the process ignores stay ignored).  On
// such a signal every registered clean-up runs, in the order of
// registration; then the signal's earlier action is restored and the signal
// raised again, so that the process ends as it would have without us (or
// the host's own handler runs).  A SIGXFSZ that the kernel sends because a
// write of the process went past the file size limit (ulimit -f) is not
// fatal: the write fails ("File too large") and the export reports it like
// a full disk.  A SIGKILL runs nothing: what it leaves is swept at a later
// start by the owners of the files.
#pragma once

namespace kv {

// A clean-up: called inside a signal handler, so it may only use calls that
// are safe there (no allocation, no locks, no stdio).
using TTerminationCleanup = void (*)();

// Adds ACleanup to the list (a function added again is not added twice)
// and installs the handlers on first use; with AAtExit it also runs at a
// normal exit.  Up to eight clean-ups.
void AddTerminationCleanup(TTerminationCleanup ACleanup, bool AAtExit);

}  // namespace kv
