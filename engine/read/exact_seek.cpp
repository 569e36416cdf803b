// Exact seeks: the input check and the video state's arming (see
// exact_seek.h).

#include "engine/read/exact_seek.h"

#include <atomic>

#include "engine/open/video_state.h"
#include "engine/read/read_seek.h"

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

TSeekRange ExactSeekRange(const TSeekRange& range) {
  return {range.Min, range.Target, range.Target};
}

void ArmExactSeek(TVideoState& is, int64_t target) {
  is.Seek.ExactTarget.store(target, kRelaxed);
  const bool video = is.Streams.VideoStreamIndex.load(kRelaxed) >= 0;
  const bool audio = is.Streams.AudioStreamIndex.load(kRelaxed) >= 0;
  is.Seek.VideoExactSerial.store(video ? is.VideoQueue.Serial.load(kRelaxed) : -1, kRelaxed);
  is.Seek.AudioExactSerial.store(audio ? is.AudioQueue.Serial.load(kRelaxed) : -1, kRelaxed);
  // The picture at the target may take a while to decode (a long way from
  // its keyframe); the sound from the target waits for it.
  if (video && audio) is.AudioOut.HeldForPicture.store(true, kRelaxed);
}

void DisarmExactSeek(TVideoState& is) {
  is.Seek.VideoExactSerial.store(-1, kRelaxed);
  is.Seek.AudioExactSerial.store(-1, kRelaxed);
}

void TExactLanding::Start(int64_t target, int64_t mediaStart) {
  active_ = true;
  target_ = target;
  start_ = mediaStart;
  back_ = 0;
  dropped_ = 0;
}

TExactLanding::TStep TExactLanding::OnVideoPacket(bool keyframe, int64_t ptsUs) {
  if (!active_) return TStep::kPass;
  if (!keyframe && ++dropped_ <= kMaxDropped) return TStep::kDrop;
  active_ = false;
  if (!keyframe || ptsUs == INT64_MIN || ptsUs <= target_) return TStep::kPass;
  return GoBack();
}

TExactLanding::TStep TExactLanding::OnEnd() {
  if (!active_) return TStep::kPass;
  active_ = false;
  return GoBack();
}

TExactLanding::TStep TExactLanding::GoBack() {
  if (target_ - back_ <= start_) return TStep::kPass;
  back_ = back_ == 0 ? 1000000 : 2 * back_;
  active_ = true;
  dropped_ = 0;
  return TStep::kSeekBack;
}

