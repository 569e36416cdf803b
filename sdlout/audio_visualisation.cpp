#include "sdlout/audio_visualisation.h"

int RdftBitsForHeight(int height) {
  int bits = 1;
  while ((1LL << bits) < 2LL * height) ++bits;
  return bits;
}

void DisplayAudio(TVideoState&, SDL_Texture*&, const TAudioDisplayParams&) {}
