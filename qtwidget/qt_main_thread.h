#pragma once
// Hooks that let the suite's main-thread hand-off (platform/main_thread.h) run on
// Qt's event loop: a worker that queues a call wakes the loop with a queued
// invocation, and PumpMessages processes Qt's pending events.
//
// Threads: install once on the main thread after the QApplication exists;
// the hooks then run on whatever thread the hand-off calls them from.

#include "platform/export.h"

// Records the calling thread as the main thread and installs both hooks.
SUITE_API void InstallQtMainThreadHooks();
// InstallQtMainThreadHooks unless they are installed (the player widget
// calls it for each widget; main thread).
SUITE_API void EnsureQtMainThreadHooks();
// Removes them again (before the QApplication goes away).
SUITE_API void RemoveQtMainThreadHooks();
