#pragma once
// Writing one stretch of the device buffer: the decoded bytes at full
// volume, scaled by the volume, or silence. Audio callback thread.

#include <cstdint>

// Writes n bytes to `stream`: a copy of `buffer` when not muted, a buffer is
// given and the volume is 128 (full); otherwise zeros, into which `buffer`
// is mixed at `volume` (0..128, packed signed 16-bit samples) when not muted
// and a buffer is given.
void MixAudioBytes(uint8_t* stream, const uint8_t* buffer, int n, bool mute, int volume);
