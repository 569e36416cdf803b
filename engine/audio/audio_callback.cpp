#include "engine/audio/audio_callback.h"

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
}

#include "binding/av_util_slots.h"
#include "engine/audio/audio_decode_frame.h"
#include "engine/audio/audio_host.h"
#include "engine/audio/audio_math.h"
#include "engine/audio/audio_mix.h"
#include "engine/sync/clock.h"
#include "engine/player/handler_error.h"
#include "engine/open/video_state.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// Refills the current buffer: decoded bytes, or a block of silence when the
// decode step had nothing. Returns the decode step's result.
int RefillBuffer(TVideoState* is, TAudioHost& host) {
  double pts = NAN;
  const int size = AudioDecodeFrame(is, pts, host);
  if (is->AudioQueue.AbortRequest.load(kRelaxed)) return size;
  if (size < 0) {
    is->AudioOut.Buf = nullptr;
    is->AudioOut.BufSize = static_cast<unsigned>(SilenceBlockBytes(is->AudioOut.Tgt.FrameSize));
  } else {
    // The hook's time is the audio clock after these samples (the frame's
    // pts plus its duration), as the decode step has just set it.
    FireAudioHook(host, is->AudioOut.Buf, size, is->AudioOut.Clock.load(kRelaxed));
    if (is->Display.ShowMode.load(kRelaxed) != smVideo)
      UpdateSampleDisplay(is, reinterpret_cast<const int16_t*>(is->AudioOut.Buf), size);
    is->AudioOut.BufSize = static_cast<unsigned>(size);
  }
  is->AudioOut.BufIndex = 0;
  return size;
}

// The first picture of a playback comes late: the video decoder fills its
// pipeline and the renderer makes its first texture, while sound is ready
// at once. Sound started before the picture would put the picture behind it
// from the first frame on, to be caught up by dropping pictures; so the
// sound waits for the first picture, at most kMaxHoldForPicture (a video
// stream that never yields a picture must not silence the playback).
constexpr int64_t kMaxHoldForPicture = 1000000;  // µs

bool HoldForFirstPicture(TVideoState* is, int64_t now) {
  if (!is->AudioOut.HeldForPicture.load(kRelaxed)) {
    // An exact seek holds the sound again later.
    is->AudioOut.HoldStart = 0;
    return false;
  }
  if (is->AudioOut.HoldStart == 0) is->AudioOut.HoldStart = now;
  if (now - is->AudioOut.HoldStart < kMaxHoldForPicture) return true;
  is->AudioOut.HeldForPicture.store(false, kRelaxed);
  return false;
}

}  // namespace

void AudioCallback(TAudioHost& host, TVideoState* is, Uint8* stream, int length) {
  const int64_t callbackTime = slot::av_gettime_relative();
  host.SetAudioCallbackTime(callbackTime);
  if (HoldForFirstPicture(is, callbackTime)) {
    std::memset(stream, 0, static_cast<size_t>(length));
    return;
  }

  int lastSize = 0;
  bool gaveSound = false;
  while (length > 0) {
    if (is->AudioOut.BufIndex >= is->AudioOut.BufSize) {
      lastSize = RefillBuffer(is, host);
      if (is->AudioQueue.AbortRequest.load(kRelaxed)) break;
    }
    const int n = std::min(static_cast<int>(is->AudioOut.BufSize - is->AudioOut.BufIndex), length);
    MixAudioBytes(stream, is->AudioOut.Buf ? is->AudioOut.Buf + is->AudioOut.BufIndex : nullptr, n,
                  host.Mute(), host.AudioVolume());
    if (is->AudioOut.Buf && n > 0) gaveSound = true;
    length -= n;
    stream += n;
    is->AudioOut.BufIndex += static_cast<unsigned>(n);
  }
  if (gaveSound)
    is->AudioOut.IdleCallbacks.store(0, kRelaxed);
  else if (is->AudioOut.IdleCallbacks.load(kRelaxed) < 2)
    is->AudioOut.IdleCallbacks.fetch_add(1, kRelaxed);
  // Left early (closing): SDL plays whatever is in its buffer, so make it
  // silence rather than the previous callback's bytes.
  if (length > 0) std::memset(stream, 0, static_cast<size_t>(length));
  is->AudioOut.WriteBufSize.store(static_cast<int>(is->AudioOut.BufSize - is->AudioOut.BufIndex),
                                  kRelaxed);

  const double audioClock = is->AudioOut.Clock.load(kRelaxed);
  if (!std::isnan(audioClock) && lastSize != AVERROR_EOF) {
    const double latency =
        AudioOutputLatency(is->AudioOut.HwBufSize, is->AudioOut.WriteBufSize.load(kRelaxed),
                           is->AudioOut.Tgt.BytesPerSec);
    SetClockAt(is->AudioClk, audioClock - latency, is->AudioOut.ClockSerial.load(kRelaxed),
               static_cast<double>(callbackTime) / 1000000.0);
    SyncClockToSlave(is->ExternalClk, is->AudioClk);
  }
}

void FireAudioHook(TAudioHost& host, uint8_t* buffer, int size, double pts) {
  if (!host.AudioHookWanted()) return;
  // The device runs before the open has made the state current.
  TVideoState* is = host.AudioHookPlayback();
  if (!is) return;
  const int64_t stamp = AudioHookPts(pts, is->Read.MediaStartTime.load(kRelaxed));
  try {
    host.RaiseAudioHook(stamp, buffer, size, is->AudioOut.Tgt.Freq, is->AudioOut.Tgt.Channels);
  } catch (...) {
    // An exception must not unwind into SDL's audio thread.
    LogCurrentException(host.LogSender(), llError, "Error occurs OnAudioHook: ");
  }
}

void UpdateSampleDisplay(TVideoState* is, const int16_t* samples, int sizeInBytes) {
  int count = sizeInBytes / 2;
  int index = is->Visualisation.SampleArrayIndex.load(kRelaxed);
  while (count > 0) {
    const int length = std::min(kSampleArraySize - index, count);
    for (int i = 0; i < length; ++i)
      is->Visualisation.SampleArray[index + i].store(samples[i], kRelaxed);
    samples += length;
    index += length;
    if (index >= kSampleArraySize) index = 0;
    count -= length;
  }
  is->Visualisation.SampleArrayIndex.store(index, kRelaxed);
}
