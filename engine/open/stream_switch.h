#pragma once
// SwitchStream: replaces one open stream of a playing video state by another
// stream of the same input.
//
// Threads: the application's thread (video and subtitle index setters) or a
// channel thread (audio) the application's thread waits for, while the read
// thread runs. No engine lock is held.

extern "C" {
#include <libavutil/avutil.h>
}

class TOpenHost;
struct TVideoState;

// Replaces the open stream of mediaType by streamIndex (-1 closes
// subtitles). False, with LastErrorMessage set, when the switch is refused.
bool SwitchStream(TOpenHost* host, TVideoState* is, AVMediaType mediaType, int streamIndex);
