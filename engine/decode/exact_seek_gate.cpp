/*
 * Decides from serials and timestamps alone what comes before an exact seek's target. The gate
 * holds no frame itself: its caller keeps the held picture and acts on each answer.
 */
#include "engine/decode/exact_seek_gate.h"

TExactPictureStep TExactPictureGate::OnPicture(int serial, int exactSerial, int64_t target,
                                               int64_t ptsUs) {
  drop_held_ = false;
  if (serial != serial_) {
    drop_held_ = holding_;
    holding_ = false;
    serial_ = serial;
    skipping_ = serial == exactSerial;
  }
  if (!skipping_) return TExactPictureStep::kPass;
  if (ptsUs != INT64_MIN && ptsUs <= target) {
    holding_ = true;
    return TExactPictureStep::kHold;
  }
  skipping_ = false;
  if (!holding_) return TExactPictureStep::kPassTarget;
  holding_ = false;
  return TExactPictureStep::kReleaseThenPass;
}

bool TExactPictureGate::OnEnd(int serial) {
  if (serial != serial_ || !holding_) return false;
  holding_ = false;
  skipping_ = false;
  return true;
}

int64_t ExactAudioSkip(int64_t startSample, int sampleCount, int sampleRate, int64_t target) {
  if (sampleRate <= 0) return 0;
  // The first sample at or after the target.
  const int64_t whole = target / 1000000;
  const int64_t rest = target % 1000000;
  // Rounds up to the first sample not before the target: at 44100 Hz a target of 1000010 µs gives
  // 44100 + (10 * 44100 + 999999) / 1000000 = 44101. Splitting off the whole seconds keeps the
  // products small.
  const int64_t targetSample = whole * sampleRate + (rest * sampleRate + 999999) / 1000000;
  if (targetSample <= startSample) return 0;
  const int64_t skip = targetSample - startSample;
  return skip > sampleCount ? sampleCount : skip;
}
