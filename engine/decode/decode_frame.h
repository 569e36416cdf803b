#pragma once
// The decode step the three decoder threads share.
//
// Threads: the decoder's own thread only; it is the single consumer of the
// decoder's packet queue.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

class TDecoderHost;
struct TDecoder;
struct TVideoState;

// Decodes the next frame (`frame`, video and audio) or subtitle (`subtitle`)
// of `decoder`, one of `is`'s three decoders, taking packets from its queue
// as needed: drops packets of older serials, flushes the codec on the flush
// packet, sets the frame's pts (video: by DecoderReorderPTS; audio: in
// 1/sample rate, predicted when missing), and at a null packet runs the
// host's UpdatePosition (for the current playback). 1 produced, 0 end of stream for the current
// serial (Finished := serial), -1 the queue was aborted.
int DecodeFrame(TDecoderHost& host, TVideoState* is, TDecoder& decoder, AVFrame* frame,
                AVSubtitle* subtitle);
