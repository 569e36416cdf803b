#pragma once
// The video decoder thread: decode, filter (or not), hand each picture to the
// output back end's QueuePicture, then signal the seek and open waiters.
// After an exact seek the pictures before its target are neither filtered
// nor queued: a TExactPictureGate (exact_seek_gate.h) holds back the last
// one not after the target until it is known to be the target.
// While its pictures keep coming out late the codec decodes less (the
// decoder record's pace, decode_pace.h; applied per packet by DecodeFrame),
// never on the way to an exact seek's target: the pace follows a serial from
// its first picture the gate lets through.
//
// Threads: VideoThread is the body of the video decoder thread (started by
// DecoderStart with a thread function that gives it its hosts); it is the only consumer of
// the video packet queue. It shares the video graph with
// SendVideoFilterCommand through the video state's VideoDecoding.GraphLock. It ends
// when its packet queue is aborted, when the picture queue refuses a picture
// or when a filter graph cannot be built.

extern "C" {
#include <libavutil/frame.h>
}

#include "engine/read/seek_signals.h"

class TDecoderHost;
class TFilterHost;
struct TVideoState;

// Thread body for `is`: reports to `host`, builds the video graph with
// `filters`, completes seeks through `signals`; all outlive the call. 0 when
// the queue was aborted, else the error that ended the thread.
int VideoThread(TDecoderHost& host, TFilterHost& filters, const TSeekSignals& signals,
                TVideoState* is);

// The next picture of the video decoder: 1 a picture to queue (pts set, its
// sample aspect ratio guessed), 0 none (end of stream, or dropped early
// because it is already late for the master clock as FrameDrop allows),
// -1 the queue was aborted. Each picture that can be compared with the master
// clock also feeds the decoder's pace (decode_pace.h), which lowers what the
// codec decodes while the pictures keep coming out late.
int GetVideoFrame(TDecoderHost& host, TVideoState* is, AVFrame* frame);

// After each picture the thread handled: completes a paused seek, sets the
// video-frame signal, clears the seeking flag once no seek is pending, and
// posts psPause at the first picture of a paused open. Video decoder thread.
void VideoPictureHandled(TDecoderHost& host, const TSeekSignals& signals, TVideoState* is);
