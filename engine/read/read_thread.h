#pragma once
// The read thread of a video state: the open phase (unless the opener ran it
// with OpenInCallerThread), then the demultiplexing loop that feeds the
// packet queues, serves seeks and pauses, throttles reading ahead, reports
// the end of the input and classifies read errors; at its end the open
// phase is finished (a failure goes to the fail thread).
//
// Threads: ReadThread is the body of the read thread StreamOpen starts.
// It reads the decoders' finished serials and the queues' fill without locks
// (a stale value delays a decision by one 10 ms wait) and waits on the video
// state's continue-read signal with its own wait mutex. The application's
// thread hands it seeks (RequestSeek, read_seek.h) and pauses through the
// video state's atomics. It holds no engine lock while it reads.

#include "engine/read/seek_signals.h"

class TReadHost;
struct TVideoState;

// The read thread's body for `is`: what it reports and asks goes to `host`,
// the seek hand-over through `signals`; both outlive the call. Returns 0.
int ReadThread(TReadHost& host, const TSeekSignals& signals, TVideoState* is);
