#pragma once
// The read thread of a video state: the open phase (unless the opener ran it
// with OpenInCallerThread), then the demultiplexing loop that feeds the
// packet queues, serves seeks and pauses, throttles reading ahead, reports
// the end of the input and classifies read errors; at its end the open
// phase is finished (a failure goes to the fail thread).
//
// Threads: ReadThreadEntry is the body of the read thread StreamOpen starts.
// It reads the decoders' finished serials and the queues' fill without locks
// (a stale value delays a decision by one 10 ms wait) and waits on the video
// state's continue-read signal with its own wait mutex. The application's
// thread hands it seeks (RequestSeek, read_seek.h) and pauses through the
// video state's atomics. It holds no engine lock while it reads.

// SDL thread function; the argument is the video state, whose Owner is the
// player. Returns 0.
int ReadThreadEntry(void* videoState);
