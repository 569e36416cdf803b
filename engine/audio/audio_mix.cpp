#include "engine/audio/audio_mix.h"

#include <SDL2/SDL_audio.h>

#include <cstring>

#include "binding/sdl2_slots.h"
#include "mediasuite/player.h"

void MixAudioBytes(uint8_t* stream, const uint8_t* buffer, int n, bool mute, int volume) {
  if (n <= 0) return;
  if (!mute && buffer && volume == kMaxAudioVolume) {
    std::memcpy(stream, buffer, static_cast<size_t>(n));
    return;
  }
  // SDL's mixer adds to what is already there, so old bytes must be cleared first.
  std::memset(stream, 0, static_cast<size_t>(n));
  if (!mute && buffer)
    slot::SDL_MixAudioFormat(stream, buffer, AUDIO_S16SYS, static_cast<Uint32>(n), volume);
}
