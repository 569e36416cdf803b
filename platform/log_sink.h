#pragma once
// Where the suite's components send their log lines.
//
// The logger (logging/) installs itself as the sink when it is created; until
// then lines at llError and more severe go to stderr and the rest is dropped.
// Any thread may call SuiteLog; the sink must be thread-safe.

#include <string>

// Log levels, most severe first; a logger passes the messages up to its
// LogLevel. The library's numeric level is (ordinal - 1) x 8.
enum TLogLevel {
  llQuiet,
  llPanic,
  llFatal,
  llError,
  llWarning,
  llInfo,
  llVerbose,
  llDebug,
  llTrace,
};

// Library log flags (TFFLogger::Flags), one bit each: repeats collapsed
// (the library's AV_LOG_SKIP_REPEATED) and the level tag in each line
// (AV_LOG_PRINT_LEVEL).
enum TLogFlag : int { lfSkipRepeated = 1, lfPrintLevel = 2 };
// A set of TLogFlag bits.
using TLogFlags = int;

// The library's numeric level of a TLogLevel: (ordinal - 1) * 8.
constexpr int LibraryLogLevel(TLogLevel level) { return (static_cast<int>(level) - 1) * 8; }

class TFFBaseComponent;
using LogSink = void (*)(const TFFBaseComponent* sender, TLogLevel level,
                         const std::string& text);

void SetLogSink(LogSink sink);
LogSink CurrentLogSink();
void SuiteLog(const TFFBaseComponent* sender, TLogLevel level, const std::string& text);
// printf-style variant.
void SuiteLogFmt(const TFFBaseComponent* sender, TLogLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
