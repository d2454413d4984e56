// The commands write their files through the engine's registry.
#include "support/WriterRegistrations.h"
