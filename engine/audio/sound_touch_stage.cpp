#include "engine/audio/sound_touch_stage.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

extern "C" {
#include <libavutil/error.h>
}

#include "binding/av_util_slots.h"
#include "binding/library_binders.h"
#include "binding/sound_touch_slots.h"
#include "engine/audio/audio_math.h"
#include "engine/audio/audio_host.h"
#include "engine/open/video_state.h"

namespace {

// Creates the instance or brings its settings up to date.
int ConfigureSoundTouch(TAudioHost& host, TVideoState* is, bool speedApplies, double speed) {
  const int channels = is->AudioOut.Tgt.Channels;
  const int rate = is->AudioOut.Tgt.Freq;
  const float pitch = is->AudioOut.Pitch.load(std::memory_order_relaxed);
  if (!is->AudioOut.SoundTouch) {
    is->AudioOut.SoundTouch = slot::soundtouch_createInstance();
    if (!is->AudioOut.SoundTouch) {
      host.LogError("soundtouch_createInstance() failed", false);
      return AVERROR(ENOMEM);
    }
    slot::soundtouch_setChannels(is->AudioOut.SoundTouch, static_cast<unsigned>(channels));
    slot::soundtouch_setSampleRate(is->AudioOut.SoundTouch, static_cast<unsigned>(rate));
    is->AudioOut.SoundTouchChannels = channels;
    is->AudioOut.SoundTouchSampleRate = rate;
    is->AudioOut.SoundTouchTempo = 1.0;
    if (speedApplies) {
      slot::soundtouch_setTempo(is->AudioOut.SoundTouch, static_cast<float>(speed));
      is->AudioOut.SoundTouchTempo = speed;
    }
    slot::soundtouch_setPitch(is->AudioOut.SoundTouch, pitch);
    is->AudioOut.SoundTouchPitch = pitch;
    return 0;
  }
  if (is->AudioOut.SoundTouchChannels != channels) {
    slot::soundtouch_setChannels(is->AudioOut.SoundTouch, static_cast<unsigned>(channels));
    is->AudioOut.SoundTouchChannels = channels;
  }
  if (is->AudioOut.SoundTouchSampleRate != rate) {
    slot::soundtouch_setSampleRate(is->AudioOut.SoundTouch, static_cast<unsigned>(rate));
    is->AudioOut.SoundTouchSampleRate = rate;
  }
  const double tempo = speedApplies ? speed : 1.0;
  if (is->AudioOut.SoundTouchTempo != tempo) {
    slot::soundtouch_setTempo(is->AudioOut.SoundTouch, static_cast<float>(tempo));
    is->AudioOut.SoundTouchTempo = tempo;
  }
  if (is->AudioOut.SoundTouchPitch != pitch) {
    slot::soundtouch_setPitch(is->AudioOut.SoundTouch, pitch);
    is->AudioOut.SoundTouchPitch = pitch;
  }
  return 0;
}

}  // namespace

int SoundTouchStep(TAudioHost& host, TVideoState* is, int size, bool speedApplies, double speed) {
  if (is->AudioOut.Tgt.Fmt != AV_SAMPLE_FMT_S16) {
    host.LogError(
        "Invalidate audio format for changing playback speed and/or audio pitch.", false);
    return -1;
  }
  const int channels = is->AudioOut.Tgt.Channels;
  const int frameBytes = 2 * channels;
  const int inSize = size;
  const int outSize = SoundTouchOutputBytes(inSize, speed, channels, speedApplies);
  const int inFrames = inSize / frameBytes;
  const int outFrames = outSize / frameBytes;

  slot::av_fast_malloc(&is->AudioOut.SoundTouchBuf, &is->AudioOut.SoundTouchBufSize,
                       static_cast<size_t>(outSize));
  const size_t floatBytes = sizeof(float) * static_cast<size_t>(std::max(inFrames, outFrames)) * channels;
  slot::av_fast_malloc(&is->AudioOut.SoundTouchFloatBuf, &is->AudioOut.SoundTouchFloatBufSize, floatBytes);
  if (!is->AudioOut.SoundTouchBuf || !is->AudioOut.SoundTouchFloatBuf) {
    host.LogError("av_fast_malloc() failed", false);
    return AVERROR(ENOMEM);
  }

  const int result = ConfigureSoundTouch(host, is, speedApplies, speed);
  if (result < 0) return result;

  S16ToFloat(reinterpret_cast<const int16_t*>(is->AudioOut.Buf), is->AudioOut.SoundTouchFloatBuf,
             inFrames * channels);
  slot::soundtouch_putSamples(is->AudioOut.SoundTouch, is->AudioOut.SoundTouchFloatBuf,
                              static_cast<unsigned>(inFrames));
  const int got = static_cast<int>(slot::soundtouch_receiveSamples(
      is->AudioOut.SoundTouch, is->AudioOut.SoundTouchFloatBuf, static_cast<unsigned>(outFrames)));
  if (got <= 0) return -1;
  FloatToS16(is->AudioOut.SoundTouchFloatBuf,
             reinterpret_cast<int16_t*>(is->AudioOut.SoundTouchBuf), got * channels);
  is->AudioOut.Buf = is->AudioOut.SoundTouchBuf;
  return got * frameBytes;
}

bool SoundTouchUsable(const TAudioHost& host, const TVideoState* is) {
  if (!host.UseSoundTouch()) return false;
  const int32_t version = SoundTouchVersionId();
  if (version <= 0) return false;
  // Without a device format, any channel count SoundTouch handles at all.
  const int channels = is && is->AudioOut.Tgt.Channels > 0 ? is->AudioOut.Tgt.Channels : 1;
  return SoundTouchVersionUsable(static_cast<uint32_t>(version), channels);
}
