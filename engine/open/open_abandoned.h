#pragma once
// TOpenAbandoned: thrown on the thread that runs an open when its player was
// destroyed inside OnBeforeFindStreamInfo or OnFileOpen, right after that
// handler returned. It carries the thread out of the open's frames without
// touching the published player or its output (both are gone); the frames
// that own what the open made catch it: the read thread's entry and the
// engine's OpenMedia. Nothing else may swallow it.
//
// Threads: the open's thread (the read thread, or the opener's thread with
// OpenInCallerThread or a waited open).

struct TOpenAbandoned {};
