#pragma once
// TFFLogger is public (mediasuite/logger.h); this adds what the library
// capture (library_log.h) and the output thread (log_output.h) call.
//
// Threads: both functions run on any thread; they take the logger's
// PropertiesLock.

#include <string>

#include "mediasuite/logger.h"
#include "platform/log_sink.h"

struct TLogEntry;  // logging/log_entry.h

// For the capture and the output side:
// whether the registered logger (GetLogger) is muted, read under the lock;
bool RegisteredLoggerMuted();
// raises the registered logger's OnLog for a delivered entry and its line.
void FireOnLog(const TLogEntry& entry, const std::string& line);
