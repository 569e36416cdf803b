#pragma once
// Log levels and their mapping onto the media library's numeric levels.
// TLogLevel itself is declared by platform/log_sink.h.

#include "platform/log_sink.h"

// The library level of a TLogLevel: (ordinal - 1) * 8, from -8 (llQuiet) to
// 56 (llTrace).
int LogLevelToLibLevel(TLogLevel level);

// The TLogLevel of a library level: level / 8 (truncated toward zero) + 1,
// clamped to llQuiet..llTrace.
TLogLevel LibLevelToLogLevel(int libLevel);

// Names used in the level tag of a log line ("Warning" for llWarning).
extern const char* const LogLevelNames[9];
