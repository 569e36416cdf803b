#pragma once
// The lock manager the codec library's lock registration is given.
//
// Each media-library mutex slot gets a TLockEntry the first time the library
// passes it; entries form a process-wide singly linked list guarded by one
// mutex. The callback runs on any thread of the codec library: only the list
// insert and unlink take the list lock, mutex waits happen outside it.
// FFmpeg 5.1 locks internally and never calls the callback; tests call it
// directly.

#include "binding/legacy_api.h"

// Returns 0 on success, -1 on failure (one error line in the log).
int LockManagerCallback(void** slot, AVLockOp op);

// Registers "no callback" and then LockManagerCallback (each successful
// avcodec load); UnregisterLockManager registers "no callback" (before the
// avcodec unbind).
void RegisterLockManager();
void UnregisterLockManager();

// Shut-down: from now on the callback answers 0 and does nothing.
void BeginLockManagerFinalization();
bool LockManagerFinalizing();
// Frees every remaining entry with its mutex.
void FreeLockEntries();
// Number of entries in the list (for tests and diagnostics).
int LockEntryCount();
