#pragma once
// TPlayerEvents: the events a player publishes, with the thread each one is
// raised on. A base of TFFBasePlayer (engine/player/ff_base_player.h); the
// engine raises them through TEventDispatch (event_dispatch.h), which also
// says how handlers are marshalled to the main thread.

#include <cstdint>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include "binding/av_picture.h"
#include "platform/event_handler.h"
#include "engine/player/player_types.h"
#include "platform/export.h"

class TFFBasePlayer;

class SUITE_API TPlayerEvents {
 public:
  // ---- Event types. Every handler receives the sending player first. ----
  // OnBeforeFindStreamInfo: the opened input's format context.
  using TBeforeFindStreamInfoEvent = void(TFFBasePlayer* sender, AVFormatContext* formatContext);
  // An event without data (OnOpenFailed, ...).
  using TNotifyEvent = void(TFFBasePlayer* sender);
  // OnPosition: microseconds from the media start.
  using TPositionEvent = void(TFFBasePlayer* sender, int64_t pts);
  // OnAudioHook: the samples about to be played (signed 16-bit,
  // interleaved, `size` bytes) at the device's rate and channel count; pts
  // in microseconds from the media start.
  using TAudioHookEvent = void(TFFBasePlayer* sender, int64_t pts, uint8_t* sample, int size,
                               int sampleRate, int channels);
  // OnFrameHook: the decoded picture's planes in pixFmt; pts in
  // microseconds from the media start.
  using TFrameHookEvent = void(TFFBasePlayer* sender, AVPicture* picture, AVPixelFormat pixFmt,
                               int width, int height, int64_t pts);
  // OnState: the new state.
  using TPlayStateEvent = void(TFFBasePlayer* sender, TPlayState playState);
  // OnFileOpen: the duration (microseconds, AV_NOPTS_VALUE when unknown)
  // and the coded picture size; the handler may change the output size.
  using TFileOpenEvent = void(TFFBasePlayer* sender, int64_t duration, int frameWidth,
                              int frameHeight, int& screenWidth, int& screenHeight);

  // ---- Events. Assign from the application's thread; a handler must not
  // wait for the thread it runs on. "Main thread when
  // TriggerEventInMainThread" means: handed over with CallInMainThread, so
  // the raising worker blocks until the main thread has run the handler;
  // while the main thread itself waits for the engine (stop wait, open wait)
  // the handler runs on the raising worker instead. ----

  // Once per open, after the input is open and before stream probing. Raised
  // on the thread that opens the input (the read thread, or the opener with
  // OpenInCallerThread); main thread when TriggerEventInMainThread.
  TEventHandler<TBeforeFindStreamInfoEvent> OnBeforeFindStreamInfo;
  // An open failed. Raised by the opener directly (refusals before any
  // background work), or by the fail thread (main thread when
  // TriggerEventInMainThread).
  TEventHandler<TNotifyEvent> OnOpenFailed;
  // Position in microseconds from the media start. Notification thread, or
  // main thread when TriggerEventInMainThread. Bursts collapse into the last
  // value. A handler's exception is logged; delivery goes on.
  TEventHandler<TPositionEvent> OnPosition;
  // Decoded audio about to be played: audio device callback thread, always.
  // The handler must return quickly and must not call back into the player.
  // pts is the audio clock after these samples (the frame's pts plus its
  // sample count over its sample rate), in µs from the media start;
  // AV_NOPTS_VALUE when the frame has no time.
  TEventHandler<TAudioHookEvent> OnAudioHook;
  // Decoded picture before it is queued (FrameHook True): video decoder
  // thread, always. The picture's planes may be modified in place.
  TEventHandler<TFrameHookEvent> OnFrameHook;
  // State changes (psPlay ... psEnd). Notification thread, or main thread
  // when TriggerEventInMainThread. Ends with exactly one psStop per playback.
  TEventHandler<TPlayStateEvent> OnState;
  // The media was opened and playback starts: the thread that runs the start
  // step (the opener for a waited open, the read thread otherwise); main
  // thread when TriggerEventInMainThread. The handler may change the output
  // size through screenWidth/screenHeight.
  TEventHandler<TFileOpenEvent> OnFileOpen;

 protected:
  TPlayerEvents() = default;
  ~TPlayerEvents() = default;
};
