#pragma once
// The process-wide registry of live streams: handle -> stream. A memory URL
// names its stream by handle, so a forged or stale handle finds nothing
// instead of an arbitrary address.
//
// Threads: any thread. One internal mutex guards the map and the counter.
// A lookup only says that the stream was alive at that moment; whoever
// frees a stream must not do so while a connection still uses it.

#include <cstdint>

class TStream;

// Registers stream under a new handle (1, 2, ...; never reused).
int64_t RegisterStream(TStream* stream);
// Removes handle; unknown handles are ignored.
void UnregisterStream(int64_t handle);
// The live stream registered under handle, or null.
TStream* FindStream(int64_t handle);
