#pragma once
// The output side of the logging subsystem: the output queue, the output
// thread that formats each entry into a line, appends it to the log file and
// raises the registered logger's OnLog, and the synchronous mode.
//
// Threads: producers (the library log callback, TFFLogger::Log) call
// PushOutput on any thread. The output thread is the only consumer of the
// output queue; it is started by the first push and stopped at process exit
// (entries still waiting then are discarded). In synchronous mode the pushing
// thread formats and delivers instead, after it has released its logging
// locks (see TDeliveryScope).

#include "logging/log_entry.h"
#include "logging/log_queue.h"

// Hands a finished entry to the output: queued for the output thread, or in
// synchronous mode delivered by the calling thread. Takes ownership.
void PushOutput(TLogEntry&& entry);

// The output queue (created on first use, lives until process exit).
TLogQueue& OutputQueue();

// When true, entries are formatted and delivered on the thread that pushes
// them instead of by the output thread. False at start.
bool SyncLogOutput();
void SetSyncLogOutput(bool sync);

// True once process exit has begun: nothing is delivered any more.
bool LogOutputFinalizing();

// Producers hold locks (the callback lock, the properties lock) while they
// push; OnLog may have to wait for the main thread, which may itself be
// waiting for those locks. So a producer opens a scope before taking its
// locks: synchronous deliveries of the calling thread are collected and made
// when the outermost scope ends, after the locks are released. Without an
// open scope a synchronous push delivers at once.
class TDeliveryScope {
 public:
  TDeliveryScope();
  ~TDeliveryScope();
  TDeliveryScope(const TDeliveryScope&) = delete;
  TDeliveryScope& operator=(const TDeliveryScope&) = delete;
};

// Formats `entry` into `line` and delivers it: appends it to the log file when
// that is wanted (a failure turns LogToFile off and is shown with
// ShowInformation) and raises OnLog. Frees the entry's LongText. Throws what
// an OnLog handler throws.
void FormatAndDeliver(TLogEntry& entry, std::string& line);
