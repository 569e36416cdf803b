#pragma once
// Exact seeks: the seek flag that asks for one, the check whether the input
// allows it, and arming the video state so that the decoders skip up to the
// target (engine/decode/exact_seek_gate.h) after the demuxer has moved to
// the keyframe before it.
//
// Threads: ExactSeekRefusal is pure. ArmExactSeek and DisarmExactSeek run on
// the read thread while it serves a seek (or in the open phase, before the
// read loop starts), after the packet queues were flushed and started and
// before the first packet of the new serial is queued: the packet queues'
// locks then order these stores before every frame the decoders see of
// that serial.

#include <cstdint>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

struct TVideoState;

// The engine's seek flags: the library's AVSEEK_FLAG_* bits and the exact
// bit above them (TSeekFlag's sfExact).
inline constexpr int kLibrarySeekFlagBits = 0xF;
inline constexpr int kExactSeekFlag = 0x10;

// Why an exact seek to a time is not possible on `ic` with the library's
// seek flags `libraryFlags`: a byte seek has no time to decode up to, and an
// input that cannot seek cannot go back to a keyframe. Empty when it is
// possible.
std::string ExactSeekRefusal(const AVFormatContext* ic, int libraryFlags);

// Makes the decoders skip every frame of the queues' current serials before
// `target` (µs in the streams' time). With both sound and pictures the
// sound waits for the target picture, as at the start of a playback.
void ArmExactSeek(TVideoState& is, int64_t target);
// A keyframe seek: no stream skips anything.
void DisarmExactSeek(TVideoState& is);
