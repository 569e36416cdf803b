#include "engine/open/player_audio_host.h"

#include "engine/audio/audio_callback.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"

const TFFBaseComponent* TPlayerAudioHost::LogSender() const { return &player_; }
void TPlayerAudioHost::LogError(const std::string& text, bool remember) {
  EngineOf(player_).LogError(text, remember);
}
SDL_AudioCallback TPlayerAudioHost::DeviceCallback() const { return &PlayerAudioCallback; }
std::string TPlayerAudioHost::AudioDevice() const { return player_.AudioDevice(); }
void TPlayerAudioHost::SetAudioDevice(const std::string& name) { player_.SetAudioDevice(name); }
uint32_t TPlayerAudioHost::AudioDeviceId() const { return EngineOf(player_).AudioDeviceId(); }
void TPlayerAudioHost::SetAudioDeviceId(uint32_t id) { EngineOf(player_).SetAudioDeviceId(id); }
int64_t TPlayerAudioHost::AudioCallbackTime() const {
  return EngineOf(player_).AudioCallbackTime();
}
void TPlayerAudioHost::SetAudioCallbackTime(int64_t value) {
  EngineOf(player_).SetAudioCallbackTime(value);
}
bool TPlayerAudioHost::Mute() const { return player_.Mute(); }
TAudioVolume TPlayerAudioHost::AudioVolume() const { return player_.AudioVolume(); }
bool TPlayerAudioHost::UseSoundTouch() const { return player_.UseSoundTouch(); }
bool TPlayerAudioHost::AudioHookWanted() const {
  return player_.AudioHook() && player_.OnAudioHook.Assigned();
}
TVideoState* TPlayerAudioHost::AudioHookPlayback() const {
  TVideoState* is = EngineOf(player_).CurrentVideoState();
  return is ? is : EngineOf(player_).OpeningVideoState();
}
void TPlayerAudioHost::RaiseAudioHook(int64_t pts, uint8_t* buffer, int size, int sampleRate,
                                      int channels) {
  player_.OnAudioHook(&player_, pts, buffer, size, sampleRate, channels);
}

void SDLCALL PlayerAudioCallback(void* videoState, Uint8* stream, int length) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerAudioHost host(*is->Owner);
  AudioCallback(host, is, stream, length);
}
