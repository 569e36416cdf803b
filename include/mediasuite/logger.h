#pragma once
// The logger, TFFLogger: the media library's own messages and the suite's,
// through OnLog (output thread) and an optional log file. One per process;
// GetLogger() returns it.

#include "logging/logger.h"
