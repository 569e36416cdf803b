/*
 * Converts between log level ordinals and the library's numbers, which lie 8 apart.
 */
#include "logging/log_levels.h"

#include <algorithm>

const char* const LogLevelNames[9] = {"Quiet", "Panic",   "Fatal", "Error", "Warning",
                                      "Info",  "Verbose", "Debug", "Trace"};

int LogLevelToLibLevel(TLogLevel level) { return LibraryLogLevel(level); }

TLogLevel LibLevelToLogLevel(int libLevel) {
  // For example 32 / 8 + 1 = 5, "Info"; 100 gives 13 and is clamped to 8.
  const int ordinal = std::clamp(libLevel / 8 + 1, static_cast<int>(llQuiet),
                                 static_cast<int>(llTrace));
  return static_cast<TLogLevel>(ordinal);
}
