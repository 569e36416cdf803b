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
struct TSeekRange;

// The engine's seek flags: the library's AVSEEK_FLAG_* bits and the exact
// bit above them (TSeekFlag's sfExact).
inline constexpr int kLibrarySeekFlagBits = 0xF;
inline constexpr int kExactSeekFlag = 0x10;

// Why an exact seek to a time is not possible on `ic` with the library's
// seek flags `libraryFlags`: a byte seek has no time to decode up to, and an
// input that cannot seek cannot go back to a keyframe. Empty when it is
// possible.
std::string ExactSeekRefusal(const AVFormatContext* ic, int libraryFlags);

// The range an exact seek searches in: a keyframe seek lands anywhere in
// `range`, possibly on a keyframe after the target; an exact one must land
// on a keyframe not after it (and not before range.Min).
TSeekRange ExactSeekRange(const TSeekRange& range);

// Makes the decoders skip every frame of the queues' current serials before
// `target` (µs in the streams' time). With both sound and pictures the
// sound waits for the target picture, as at the start of a playback.
void ArmExactSeek(TVideoState& is, int64_t target);
// A keyframe seek: no stream skips anything.
void DisarmExactSeek(TVideoState& is);

// Where an exact seek landed, checked on the video packets that follow it
// (read thread). A seek by timestamp may land inside a group of pictures,
// or on a keyframe after the target, in inputs whose demuxer has no index
// (a transport stream searches its packets' times): the packets before the
// first keyframe cannot be decoded, and a first keyframe after the target
// leaves nothing to decode up to it. So video packets are dropped up to the
// first keyframe, and when that one comes after the target the read thread
// seeks again, 1 s before the target, then 2 s, 4 s ... until a keyframe
// not after the target comes first or the search reached the media start.
class TExactLanding {
 public:
  enum class TStep {
    kPass,      // dispatch the packet
    kDrop,      // a picture before the first keyframe: drop it
    kSeekBack,  // drop it and seek again to SeekPoint()
  };
  // After a successful exact seek to `target` (µs); `mediaStart` is the
  // input's start time (µs).
  void Start(int64_t target, int64_t mediaStart);
  // A keyframe seek, or the check is over.
  void Stop() { active_ = false; }
  bool Active() const { return active_; }
  // The next video packet: keyframe or not, its pts or dts in µs
  // (INT64_MIN unknown).
  TStep OnVideoPacket(bool keyframe, int64_t ptsUs);
  // The input ended before a keyframe came (the seek landed after the
  // last one): kSeekBack, or kPass when the search reached the start.
  TStep OnEnd();
  // Where to seek again (µs) after kSeekBack: the keyframe not after it.
  int64_t SeekPoint() const { return target_ - back_; }

 private:
  // Packets that are not keyframes dropped in a row before giving up (a
  // stream that marks none).
  static constexpr int kMaxDropped = 600;
  // kSeekBack to twice as far before the target (1 s the first time), or
  // kPass when the last search already started at the media start.
  TStep GoBack();
  bool active_ = false;
  int64_t target_ = 0;
  int64_t start_ = 0;
  int64_t back_ = 0;  // how far before the target the last search went
  int dropped_ = 0;
};

