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
  // the raising worker blocks until the main thread has run the handler. It
  // runs when the main thread serves its calls: in the application's event
  // loop, and inside the player's own waits on the main thread (a stop, an
  // open), never on another thread. When the main thread serves no more
  // (MainThreadCallsEnabled false) the event is dropped.
  //
  // Calling back: OnState, OnPosition and OnOpenFailed handlers may call
  // every operation of the player (Open, Stop, Seek, Pause, the property
  // setters) and may destroy it, on either delivery. An operation acts as it
  // does outside a handler, except that the player does not wait for the
  // thread that raised the running event: that thread ends by itself once
  // the handler returns (and, after a destruction, touches the player no
  // more). An Open from a handler returns at once like any Open without
  // waiting; OnFileOpen or OnOpenFailed tell its outcome, and Opening() says
  // whether it is still pending. The old playback's OnState(psStop) comes
  // before the new one's events. OnFileOpen and OnBeforeFindStreamInfo run
  // inside the open itself: from them Stop, Pause, Seek without waiting and
  // the setters may be called (a stop takes effect as the playback starts);
  // an Open there is refused ("Open is not possible inside OnFileOpen or
  // OnBeforeFindStreamInfo.", with OnOpenFailed), and the player must not be
  // destroyed there: post such work to run after the handler
  // (PostToMainThread). ----

  // Once per open, after the input is open and before stream probing. Raised
  // on the thread that opens the input (the read thread, or the opener with
  // OpenInCallerThread); main thread when TriggerEventInMainThread.
  TEventHandler<TBeforeFindStreamInfoEvent> OnBeforeFindStreamInfo;
  // An open failed. Raised by the opener directly (refusals before any
  // background work), or by the fail thread (main thread when
  // TriggerEventInMainThread). Opening() is already false in the handler, so
  // it may open again at once.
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
