#pragma once
// The lock manager registered through the suite's av_lockmgr_register
// replacement. FFmpeg 5.1 locks internally and never calls a lock manager, so
// the replacement only records the callback (process-wide, atomic: any thread
// may read it).

#include "binding/legacy_api.h"

// The callback of the last av_lockmgr_register call; nullptr after a call
// with none, or before any call.
AVLockManagerCallback RegisteredLockManager();
