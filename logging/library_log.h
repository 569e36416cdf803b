#pragma once
// Capture of the media library's own log output.
//
// LibraryLogCallback is what the logger hands to av_log_set_callback. For
// every av_log call it filters by level, assembles the pieces the library
// prints into whole lines per thread (unfinished lines wait in PendingLines),
// masks control characters, collapses repeated messages and pushes finished
// entries to the output queue.
//
// Threads: the callback runs on any thread that calls into the library. The
// level test reads LibLogLevel without a lock; everything after it runs under
// CallbackLock (recursive), which guards LastLibraryEntry and orders pieces
// of different threads. Ring locks are taken inside CallbackLock, never the
// other way round.

#include <atomic>
#include <cstdarg>

#include "logging/log_queue.h"

// Library level threshold: messages with a greater level are dropped. 32 at
// start; written by the logger's ApplyLogLevel.
extern std::atomic<int> LibLogLevel;
// Bit 0: collapse repeated messages; bit 1: level tag in each line. 3 at
// start; written by the logger's ApplyLogFlags.
extern std::atomic<int> LogFlags;

extern "C" void LibraryLogCallback(void* avcl, int level, const char* fmt, va_list vl);

// Unfinished library lines, at most one per thread.
TLogQueue& PendingLines();

// Drops every unfinished line and the remembered last entry with its pending
// repeat count (shut-down; tests start from a clean state with it).
void ClearLibraryLogState();
