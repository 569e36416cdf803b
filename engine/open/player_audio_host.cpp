#include "engine/open/player_audio_host.h"

#include "engine/audio/audio_callback.h"
#include "engine/open/video_state.h"
#include "engine/open/open_host.h"
#include "mediasuite/player.h"

const TFFBaseComponent* TPlayerAudioHost::LogSender() const { return &host_.Player(); }
void TPlayerAudioHost::LogError(const std::string& text, bool remember) {
  host_.LogError(text, remember);
}
SDL_AudioCallback TPlayerAudioHost::DeviceCallback() const { return &PlayerAudioCallback; }
std::string TPlayerAudioHost::AudioDevice() const { return host_.Player().AudioDevice(); }
void TPlayerAudioHost::SetAudioDevice(const std::string& name) {
  host_.Player().SetAudioDevice(name);
}
uint32_t TPlayerAudioHost::AudioDeviceId() const { return host_.AudioDeviceId(); }
void TPlayerAudioHost::SetAudioDeviceId(uint32_t id) { host_.SetAudioDeviceId(id); }
int64_t TPlayerAudioHost::AudioCallbackTime() const {
  return host_.AudioCallbackTime();
}
void TPlayerAudioHost::SetAudioCallbackTime(int64_t value) {
  host_.SetAudioCallbackTime(value);
}
bool TPlayerAudioHost::Mute() const { return host_.Player().Mute(); }
TAudioVolume TPlayerAudioHost::AudioVolume() const { return host_.Player().AudioVolume(); }
bool TPlayerAudioHost::UseSoundTouch() const { return host_.Player().UseSoundTouch(); }
bool TPlayerAudioHost::AudioHookWanted() const {
  return host_.Player().AudioHook() && host_.Player().OnAudioHook.Assigned();
}
TVideoState* TPlayerAudioHost::AudioHookPlayback() const {
  TVideoState* is = host_.CurrentVideoState();
  return is ? is : host_.OpeningVideoState();
}
void TPlayerAudioHost::RaiseAudioHook(int64_t pts, uint8_t* buffer, int size, int sampleRate,
                                      int channels) {
  host_.Player().OnAudioHook(&host_.Player(), pts, buffer, size, sampleRate, channels);
}

void SDLCALL PlayerAudioCallback(void* videoState, Uint8* stream, int length) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerAudioHost host(*is->Host);
  AudioCallback(host, is, stream, length);
}
