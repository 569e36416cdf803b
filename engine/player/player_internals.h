#pragma once
// TPlayerInternals: the engine's own way into a player's internals, for the
// free functions of the engine's units (decoding, audio output, filters,
// the read loop, the player registry) and for the tests of those internals.
// Applications never include this header; the application's interface and
// the back ends' interface are the public and protected members of
// TFFBasePlayer (engine/player/ff_base_player.h). The engine's thread classes
// (TPlayThread, TFFEventThread, TFailThread) are friends of the player
// instead.
//
// Each member forwards to the player's member of the same name; the threads
// and locks are those given there. A TPlayerInternals is a reference: it is
// made where it is used (Internals(player)) and never stored.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/player/ff_base_player.h"
#include "engine/threads/notification_queue.h"

class TPlayerInternals {
 public:
  explicit TPlayerInternals(TFFBasePlayer& player) : player_(player) {}

  // ---- Reports, options, commands and notifications ----
  void LogError(const std::string& text, bool remember) { player_.LogError(text, remember); }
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
  TVideoState* OpeningVideoState() const { return player_.OpeningVideoState(); }
  void FreeVideoState(TVideoState* is) { player_.FreeVideoState(is); }
  void CloseMedia() { player_.CloseMedia(); }
  void RequestClose(TVideoState* is) { player_.RequestClose(is); }

  // ---- The open and the read loop ----
  bool Opening() const { return player_.Opening(); }
  void SetOpening(bool value) { player_.SetOpening(value); }
  void StartIOTimer() { player_.StartIOTimer(); }
  void StopIOTimer() { player_.StopIOTimer(); }
  std::string LibraryFailureText(const std::string& prefix, int code) const {
    return player_.LibraryFailureText(prefix, code);
  }
  void DoEndAction() { player_.DoEndAction(); }

  // ---- Decoders, pictures and the display ----
  int OpenStreamComponent(TVideoState* is, int streamIndex) {
    return player_.OpenStreamComponent(is, streamIndex);
  }
  void CloseStreamComponent(TVideoState* is, int streamIndex) {
    player_.CloseStreamComponent(is, streamIndex);
  }
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) {
    return player_.QueuePicture(is, frame, pts, duration, pos, serial);
  }
  void DecodeSubtitles(TVideoState* is) { player_.DecodeSubtitles(is); }
  std::function<int(TVideoState* is, AVSubtitle* subtitle)>& SubtitleDecodeStep() {
    return player_.SubtitleDecodeStep;
  }
  void VideoPictureHandled(TVideoState* is) { player_.VideoPictureHandled(is); }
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
  void StartEventThread() { player_.StartEventThread(); }
  void StopEventThread() { player_.StopEventThread(); }
  void StartPlayThread() { player_.StartPlayThread(); }
  void StartFailThread(TVideoState* is, bool waitForOpen) {
    player_.StartFailThread(is, waitForOpen);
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
