#pragma once
// TPlayerInternals: the tests' way into a player's internals (the engine's
// own units use TPlayerEngine, player_engine.h, directly).
// Applications never include this header; the application's interface and
// the back ends' interface are the public and protected members of
// the published player (mediasuite/player.h) and the back-end host
// (engine/player/back_end_host.h). The engine's worker threads, picture
// timing and opener are built from host interfaces the engine implements
// (engine/threads/thread_host.h, engine/video/picture_host.h,
// engine/open/open_host.h) instead.
//
// Each member forwards to the engine's member (or the engine unit's function,
// or the player's component) of the same name; the threads and locks are
// those given there. A TPlayerInternals is a reference: it is made where it
// is used (Internals(player)) and never stored.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/open_plan.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"

class TPlayerInternals {
 public:
  explicit TPlayerInternals(TFFBasePlayer& player) : player_(player), engine_(EngineOf(player)) {}

  // ---- Reports, options, commands and notifications ----
  void LogError(const std::string& text, bool remember) { engine_.LogError(text, remember); }
  // Clears the opening flag and raises OnOpenFailed on the calling thread.
  void FireOpenFailed() { engine_.FireOpenFailed(); }
  TFFOptions& Options() { return engine_.Options(); }
  TEventQueue& Commands() { return engine_.Commands(); }
  void TriggerEvent(const std::function<void()>& call) { engine_.TriggerEvent(call); }
  void PostNotification(const TPlayerNotification& notification) {
    engine_.PostNotification(notification);
  }
  TPlayerNotification TakeNotification() { return engine_.TakeNotification(); }
  void PostPlayState(TPlayState state) { engine_.PostPlayState(state); }
  int64_t LastDeliveredPosition() const { return engine_.LastDeliveredPosition(); }
  TPlayState LastDeliveredState() const { return engine_.LastDeliveredState(); }

  // ---- Video states ----
  TVideoState* CurrentVideoState() const { return engine_.CurrentVideoState(); }
  void SetCurrentVideoState(TVideoState* is) { engine_.SetCurrentVideoState(is); }
  TVideoState* OpeningVideoState() const { return engine_.OpeningVideoState(); }
  void FreeVideoState(TVideoState* is) { ::FreeVideoState(player_, is); }
  void ReleasePlaybackOutput() { engine_.Output().ReleasePlaybackOutput(); }
  void ForgetVideoState(TVideoState* is) { engine_.ForgetVideoState(is); }
  void CloseMedia() { engine_.CloseMedia(); }
  void RequestClose(TVideoState* is) { engine_.RequestClose(is); }

  // ---- The open and the read loop ----
  void NoteStartupStep(TStartupStep step) { engine_.NoteStartupStep(step); }
  bool Opening() const { return engine_.Opening(); }
  void SetOpening(bool value) { engine_.SetOpening(value); }
  TInputOpener& Opener() { return engine_.Opener(); }
  void StartIOTimer() { engine_.Opener().StartIOTimer(); }
  void StopIOTimer() { engine_.Opener().StopIOTimer(); }
  std::string LibraryFailureText(const std::string& prefix, int code) const {
    return engine_.LibraryFailureText(prefix, code);
  }
  void DoEndAction() { engine_.DoEndAction(); }
  // The playback signals the read loop, the seek request and the video
  // decoder share.
  TEvent& SeekDoneSignal() { return engine_.SeekDoneSignal(); }
  TEvent& VideoFrameSignal() { return engine_.VideoFrameSignal(); }
  std::atomic<bool>& Seeking() { return engine_.Seeking(); }

  // ---- Decoders, pictures and the display ----
  int OpenStreamComponent(TVideoState* is, int streamIndex) {
    return ::OpenStreamComponent(player_, is, streamIndex);
  }
  void CloseStreamComponent(TVideoState* is, int streamIndex) {
    ::CloseStreamComponent(player_, is, streamIndex);
  }
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) {
    return engine_.Output().QueuePicture(is, frame, pts, duration, pos, serial);
  }
  void DecodeSubtitles(TVideoState* is) { engine_.Output().DecodeSubtitles(is); }
  std::function<int(TVideoState* is, AVSubtitle* subtitle)>& SubtitleDecodeStep() {
    return engine_.SubtitleDecodeStep;
  }
  bool VideoFiltersChanged() const { return engine_.VideoFiltersChanged(); }
  void SetVideoFiltersChanged(bool value) { engine_.SetVideoFiltersChanged(value); }
  AVPixelFormat OutputPixelFormat() const { return engine_.OutputPixelFormat(); }
  const AVPixelFormat* OutputPixelFormats() const { return engine_.OutputPixelFormats(); }
  void UpdatePosition() { engine_.UpdatePosition(); }
  uint32_t SDLWindowId() const { return engine_.SDLWindowId(); }
  void SetSDLWindowId(uint32_t id) { engine_.SetSDLWindowId(id); }
  bool UsesSDLVideo() const { return engine_.Output().UsesSDLVideo(); }
  void StoreShowMode(int32_t mode) { engine_.StoreShowMode(mode); }
  int32_t LastPictureWidth() const { return engine_.LastPictureWidth(); }
  int32_t LastPictureHeight() const { return engine_.LastPictureHeight(); }

  // ---- Audio output ----
  uint32_t AudioDeviceId() const { return engine_.AudioDeviceId(); }
  void SetAudioDeviceId(uint32_t id) { engine_.SetAudioDeviceId(id); }
  int64_t AudioCallbackTime() const { return engine_.AudioCallbackTime(); }
  void SetAudioCallbackTime(int64_t value) { engine_.SetAudioCallbackTime(value); }

  // ---- Worker threads and the play lock ----
  void StartEventThread() { engine_.Workers().StartEventThread(); }
  void StopEventThread() { engine_.Workers().StopEventThread(); }
  void StartPlayThread() { engine_.Workers().StartPlayThread(); }
  void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) {
    engine_.Workers().StartFailThread(is, taker);
  }
  std::atomic<bool>& LoopStarted() { return engine_.LoopStarted(); }
  TEvent& PlayThreadDone() { return engine_.PlayThreadDone(); }
  bool LockPlayer(uint32_t timeoutMs) SUITE_TRY_ACQUIRE(true, engine_.PlayLock()) {
    return engine_.LockPlayer(timeoutMs);
  }
  void UnlockPlayer() SUITE_RELEASE(engine_.PlayLock()) { engine_.UnlockPlayer(); }

 private:
  TFFBasePlayer& player_;
  TPlayerEngine& engine_;
};

inline TPlayerInternals Internals(TFFBasePlayer& player) { return TPlayerInternals(player); }
inline TPlayerInternals Internals(TFFBasePlayer* player) { return TPlayerInternals(*player); }
