#pragma once
// TPlayerAudioHost: the player as the audio output sees it. It implements
// TAudioHost (engine/audio/audio_host.h) by forwarding to the engine's open
// host (engine/open/open_host.h) and the published player's properties,
// like the other stages' hosts (engine/player/stage_hosts.h); it lives with
// the stream open, which opens and closes the audio device, so that the
// coordinator's folder does not depend on the audio output's. It holds
// nothing but a reference to the host: it is made where the audio output is
// called (the component's open and close, each device callback) and lives no
// longer than that call; the engine outlives it.
//
// Threads: every operation runs on the thread TAudioHost names for it and
// forwards to the host's or the player's member of the same meaning, with
// that member's threads and locks; the adapter adds no lock of its own.

#include "engine/audio/audio_host.h"

class TOpenHost;

class TPlayerAudioHost final : public TAudioHost {
 public:
  explicit TPlayerAudioHost(TOpenHost& host) : host_(host) {}
  TPlayerAudioHost(const TPlayerAudioHost&) = delete;
  TPlayerAudioHost& operator=(const TPlayerAudioHost&) = delete;

  const TFFBaseComponent* LogSender() const override;
  void LogError(const std::string& text, bool remember) override;
  SDL_AudioCallback DeviceCallback() const override;
  std::string AudioDevice() const override;
  void SetAudioDevice(const std::string& name) override;
  uint32_t AudioDeviceId() const override;
  void SetAudioDeviceId(uint32_t id) override;
  int64_t AudioCallbackTime() const override;
  void SetAudioCallbackTime(int64_t value) override;
  bool Mute() const override;
  TAudioVolume AudioVolume() const override;
  bool UseSoundTouch() const override;
  bool AudioHookWanted() const override;
  TVideoState* AudioHookPlayback() const override;
  void RaiseAudioHook(int64_t pts, uint8_t* buffer, int size, int sampleRate,
                      int channels) override;

 private:
  TOpenHost& host_;
};

// The audio device's callback (SDL's audio thread; the userdata is the video
// state, whose Host is its engine): AudioCallback with the engine's host.
void SDLCALL PlayerAudioCallback(void* videoState, Uint8* stream, int length);
