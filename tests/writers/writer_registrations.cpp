// The writer tests create providers through the engine's registry as the
// view exporters do.
#include "support/WriterRegistrations.h"
