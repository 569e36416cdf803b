#pragma once
// The decoder threads' bodies and their per-frame steps.
//
// Threads: each body runs on its own decoder thread (started by
// DecoderStart with the video state as argument) and is the only consumer of
// its packet queue and the only producer of its frame queue. The video
// thread shares the video graph with SendVideoFilterCommand through the
// video state's VideoGraphLock; the audio graph is its own once it runs.
// A body ends when its packet queue is aborted, when its frame queue refuses
// a frame, or when a filter graph cannot be built.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

class TFFBasePlayer;
struct TVideoState;

// Thread bodies (SDL thread functions; the argument is the video state, whose
// Owner is the player). 0 when the queue was aborted, else the error that
// ended the thread.
int VideoThread(void* videoState);
int AudioThread(void* videoState);
// Runs the output's DecodeSubtitles.
int SubtitleThread(void* videoState);

// The next picture of the video decoder: 1 a picture to queue (pts set, its
// sample aspect ratio guessed), 0 none (end of stream, or dropped early
// because it is already late for the master clock as FrameDrop allows),
// -1 the queue was aborted.
int GetVideoFrame(TFFBasePlayer* player, TVideoState* is, AVFrame* frame);

// Moves `frame` (pts in `timeBase`) into the next slot of the sample queue
// with the audio decoder's serial. False when the sample queue was aborted.
bool QueueAudioFrame(TVideoState* is, AVFrame* frame, AVRational timeBase);

// The engine's subtitle decode step (the player's SubtitleDecodeStep):
// DecodeFrame on the subtitle decoder into `subtitle`.
int DecodeSubtitleStep(TVideoState* is, AVSubtitle* subtitle);
