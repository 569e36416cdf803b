#pragma once
// The subtitle decoder thread: its body is the output back end's
// DecodeSubtitles, which takes subtitles from the engine's decode step.
//
// Threads: SubtitleThread runs on the subtitle decoder thread (started by
// DecoderStart with a thread function that gives it its host), the only
// consumer of the subtitle packet queue; DecodeSubtitle is called from that
// body.

class TDecoderHost;
struct AVSubtitle;
struct TVideoState;

// Thread body for `is`: runs the host's DecodeSubtitles. Returns 0.
int SubtitleThread(TDecoderHost& host, TVideoState* is);

// DecodeFrame on the subtitle decoder of `is` into `subtitle`.
int DecodeSubtitle(TDecoderHost& host, TVideoState* is, AVSubtitle* subtitle);

// The engine's subtitle decode step (the player's SubtitleDecodeStep):
// DecodeSubtitle with the hosts of the player that owns `is` (defined with
// the player's stage hosts, engine/player/stage_hosts.cpp).
int DecodeSubtitleStep(TVideoState* is, AVSubtitle* subtitle);
