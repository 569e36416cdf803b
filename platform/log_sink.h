#pragma once
// Where the suite's components send their log lines.
//
// The logger (logging/) installs itself as the sink when it is created; until
// then lines at llError and more severe go to stderr and the rest is dropped.
// Any thread may call SuiteLog; the sink must be thread-safe.

#include <string>

#include "mediasuite/base.h"  // TLogLevel

class TFFBaseComponent;
using LogSink = void (*)(const TFFBaseComponent* sender, TLogLevel level,
                         const std::string& text);

void SetLogSink(LogSink sink);
LogSink CurrentLogSink();
void SuiteLog(const TFFBaseComponent* sender, TLogLevel level, const std::string& text);
// printf-style variant.
void SuiteLogFmt(const TFFBaseComponent* sender, TLogLevel level, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
