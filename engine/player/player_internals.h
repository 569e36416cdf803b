#pragma once
// TPlayerInternals: the engine's own way into a player's internals, for the
// free functions of the engine's units (decoding, audio output, filters,
// the read loop, the player registry) and for the tests of those internals.
// Applications never include this header; the application's interface and
// the back ends' interface are the public and protected members of
// TFFBasePlayer (engine/player/ff_base_player.h). The engine's thread classes
// (TPlayThread, TFFEventThread, TFailThread) and the open phase's component
// (TInputOpener) are friends of the player instead.
//
// Each member forwards to the player's member (or the engine unit's function,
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
#include "engine/player/ff_base_player.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"

class TPlayerInternals {
 public:
  explicit TPlayerInternals(TFFBasePlayer& player) : player_(player) {}

  // ---- Reports, options, commands and notifications ----
  void LogError(const std::string& text, bool remember) { player_.LogError(text, remember); }
  // Clears the opening flag and raises OnOpenFailed on the calling thread.
  void FireOpenFailed() { player_.FireOpenFailed(); }
  TFFOptions& Options() { return player_.Options(); }
  TEventQueue& Commands() { return player_.Commands(); }
  void TriggerEvent(const std::function<void()>& call) { player_.TriggerEvent(call); }
  void PostNotification(const TPlayerNotification& notification) {
    player_.PostNotification(notification);
  }
  TPlayerNotification TakeNotification() { return player_.TakeNotification(); }
  void PostPlayState(TPlayState state) { player_.PostPlayState(state); }
  int64_t LastDeliveredPosition() const { return player_.LastDeliveredPosition(); }
  TPlayState LastDeliveredState() const { return player_.LastDeliveredState(); }

  // ---- Video states ----
  TVideoState* CurrentVideoState() const { return player_.CurrentVideoState(); }
  void SetCurrentVideoState(TVideoState* is) { player_.SetCurrentVideoState(is); }
  TVideoState* OpeningVideoState() const { return player_.opener_->OpeningVideoState(); }
  void FreeVideoState(TVideoState* is) { ::FreeVideoState(player_, is); }
  void ReleasePlaybackOutput() { player_.ReleasePlaybackOutput(); }
  void ForgetVideoState(TVideoState* is) { player_.ForgetVideoState(is); }
  void CloseMedia() { player_.CloseMedia(); }
  void RequestClose(TVideoState* is) { player_.RequestClose(is); }

  // ---- The open and the read loop ----
  void NoteStartupStep(TStartupStep step) { player_.NoteStartupStep(step); }
  bool Opening() const { return player_.Opening(); }
  void SetOpening(bool value) { player_.SetOpening(value); }
  TInputOpener& Opener() { return player_.Opener(); }
  void StartIOTimer() { player_.Opener().StartIOTimer(); }
  void StopIOTimer() { player_.Opener().StopIOTimer(); }
  std::string LibraryFailureText(const std::string& prefix, int code) const {
    return player_.opener_->LibraryFailureText(prefix, code);
  }
  void DoEndAction() { player_.DoEndAction(); }
  // The playback signals the read loop, the seek request and the video
  // decoder share (the player's seek_done_, video_frame_, seeking_).
  TEvent& SeekDoneSignal() { return player_.seek_done_; }
  TEvent& VideoFrameSignal() { return player_.video_frame_; }
  std::atomic<bool>& Seeking() { return player_.seeking_; }

  // ---- Decoders, pictures and the display ----
  int OpenStreamComponent(TVideoState* is, int streamIndex) {
    return ::OpenStreamComponent(player_, is, streamIndex);
  }
  void CloseStreamComponent(TVideoState* is, int streamIndex) {
    ::CloseStreamComponent(player_, is, streamIndex);
  }
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) {
    return player_.QueuePicture(is, frame, pts, duration, pos, serial);
  }
  void DecodeSubtitles(TVideoState* is) { player_.DecodeSubtitles(is); }
  std::function<int(TVideoState* is, AVSubtitle* subtitle)>& SubtitleDecodeStep() {
    return player_.SubtitleDecodeStep;
  }
  bool VideoFiltersChanged() const { return player_.VideoFiltersChanged(); }
  void SetVideoFiltersChanged(bool value) { player_.SetVideoFiltersChanged(value); }
  AVPixelFormat OutputPixelFormat() const { return player_.OutputPixelFormat(); }
  const AVPixelFormat* OutputPixelFormats() const { return player_.OutputPixelFormats(); }
  void UpdatePosition() { player_.UpdatePosition(); }
  uint32_t SDLWindowId() const { return player_.SDLWindowId(); }
  void SetSDLWindowId(uint32_t id) { player_.SetSDLWindowId(id); }
  bool UsesSDLVideo() const { return player_.UsesSDLVideo(); }
  void StoreShowMode(int32_t mode) { player_.StoreShowMode(mode); }
  int32_t LastPictureWidth() const { return player_.LastPictureWidth(); }
  int32_t LastPictureHeight() const { return player_.LastPictureHeight(); }

  // ---- Audio output ----
  uint32_t AudioDeviceId() const { return player_.AudioDeviceId(); }
  void SetAudioDeviceId(uint32_t id) { player_.SetAudioDeviceId(id); }
  int64_t AudioCallbackTime() const { return player_.AudioCallbackTime(); }
  void SetAudioCallbackTime(int64_t value) { player_.SetAudioCallbackTime(value); }

  // ---- Worker threads and the play lock ----
  void StartEventThread() { player_.Workers().StartEventThread(); }
  void StopEventThread() { player_.Workers().StopEventThread(); }
  void StartPlayThread() { player_.Workers().StartPlayThread(); }
  void StartFailThread(TVideoState* is, TOpenOutcomeTaker taker) {
    player_.Workers().StartFailThread(is, taker);
  }
  std::atomic<bool>& LoopStarted() { return player_.LoopStarted(); }
  TEvent& PlayThreadDone() { return player_.PlayThreadDone(); }
  bool LockPlayer(uint32_t timeoutMs) SUITE_TRY_ACQUIRE(true, player_.play_lock_) {
    return player_.LockPlayer(timeoutMs);
  }
  void UnlockPlayer() SUITE_RELEASE(player_.play_lock_) { player_.UnlockPlayer(); }

 private:
  TFFBasePlayer& player_;
};

inline TPlayerInternals Internals(TFFBasePlayer& player) { return TPlayerInternals(player); }
inline TPlayerInternals Internals(TFFBasePlayer* player) { return TPlayerInternals(*player); }
