#pragma once
// The audio decoder thread: decode, filter, queue for the audio output.
//
// Threads: AudioThread is the body of the audio decoder thread (started by
// DecoderStart with a thread function that gives it its hosts); it is the only consumer of
// the audio packet queue and the only producer of the sample queue. The
// audio graph is its own once it runs. It ends when its packet queue is
// aborted, when the sample queue refuses a frame or when a filter graph
// cannot be built.

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/rational.h>
}

class TDecoderHost;
class TFilterHost;
struct TVideoState;

// Thread body for `is`: reports to `host`, builds the audio graph with
// `filters`; both outlive the call. 0 when the queue was aborted, else the
// error that ended the thread.
int AudioThread(TDecoderHost& host, TFilterHost& filters, TVideoState* is);

// Moves `frame` (pts in `timeBase`) into the next slot of the sample queue
// with the audio decoder's serial. False when the sample queue was aborted.
bool QueueAudioFrame(TVideoState* is, AVFrame* frame, AVRational timeBase);
