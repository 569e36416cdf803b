#pragma once
// How long the calling process has existed, for start-up figures measured
// from the moment the program was started (before its libraries loaded).

// Milliseconds since the kernel started this process (10 ms resolution: the
// start time is kept in clock ticks); a negative value when it cannot be
// read. Any thread.
double ProcessAgeMs();
