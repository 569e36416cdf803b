#pragma once
// The subtitle decoder thread: its body is the output back end's
// DecodeSubtitles, which takes subtitles from the engine's decode step.
//
// Threads: SubtitleThread runs on the subtitle decoder thread (started by
// DecoderStart with the video state as argument), the only consumer of the
// subtitle packet queue; DecodeSubtitleStep is called from that body.

struct AVSubtitle;
struct TVideoState;

// Thread body (SDL thread function; the argument is the video state, whose
// Owner is the player): runs the output's DecodeSubtitles. Returns 0.
int SubtitleThread(void* videoState);

// The engine's subtitle decode step (the player's SubtitleDecodeStep):
// DecodeFrame on the subtitle decoder into `subtitle`.
int DecodeSubtitleStep(TVideoState* is, AVSubtitle* subtitle);
