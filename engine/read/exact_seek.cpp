// Exact seeks: the input check and the video state's arming (see
// exact_seek.h).

#include "engine/read/exact_seek.h"

#include <atomic>

#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

}  // namespace

std::string ExactSeekRefusal(const AVFormatContext* ic, int libraryFlags) {
  if (libraryFlags & AVSEEK_FLAG_BYTE) return "a seek by bytes has no time to decode up to";
  if (!ic) return "no input";
  if (ic->ctx_flags & AVFMTCTX_UNSEEKABLE) return "the input cannot seek";
  // An input read through an I/O context (file, network stream, memory
  // stream) seeks when its context does; inputs without one (network
  // sessions) seek through their demuxer.
  if (ic->pb && !(ic->pb->seekable & AVIO_SEEKABLE_NORMAL)) return "the input cannot seek";
  return {};
}

void ArmExactSeek(TVideoState& is, int64_t target) {
  is.ExactTarget.store(target, kRelaxed);
  const bool video = is.VideoStreamIndex.load(kRelaxed) >= 0;
  const bool audio = is.AudioStreamIndex.load(kRelaxed) >= 0;
  is.VideoExactSerial.store(video ? is.VideoQueue.Serial.load(kRelaxed) : -1, kRelaxed);
  is.AudioExactSerial.store(audio ? is.AudioQueue.Serial.load(kRelaxed) : -1, kRelaxed);
  // The picture at the target may take a while to decode (a long way from
  // its keyframe); the sound from the target waits for it.
  if (video && audio) is.AudioHeldForPicture.store(true, kRelaxed);
}

void DisarmExactSeek(TVideoState& is) {
  is.VideoExactSerial.store(-1, kRelaxed);
  is.AudioExactSerial.store(-1, kRelaxed);
}
