#pragma once
// Opening and closing the audio device for a video state.
//
// Threads: the thread that opens or closes the audio stream component (the
// read thread during the open, the application's or a channel thread on a
// stream switch, the closing thread). AudioOpen and CloseAudioOutput hold
// the SDL runtime lock (SDLLoader().Lock) themselves, because device names
// and ids are process-wide; a caller that already holds it may (the lock is
// re-entrant). The opener sets up the video state's audio conversion fields
// before the device's unpause; the closer frees them after
// SDL_CloseAudioDevice has stopped the audio thread.
//
// Ownership: the device id lives in the host (the player's AudioDeviceId);
// the conversion fields in the video state.

#include <cstdint>

#include "engine/audio/audio_params.h"

class TAudioHost;
struct TVideoState;

// Opens the audio device named by the host's AudioDevice (empty: SDL's
// default) for `is` with the host's DeviceCallback, falling back through
// channel counts and sample rates. Honours the environment variable
// SDL_AUDIO_CHANNELS. The device starts paused; unpause it with
// SDL_PauseAudioDevice(AudioDeviceId, 0) once the audio decoder runs. On
// success stores the device id in the host, fills `target` with the device
// format (packed signed 16-bit) and returns the device buffer size in bytes;
// else -1 after LogError (remembered).
int AudioOpen(TAudioHost& host, TVideoState* is, int wantedChannels, TAudioParams& target,
              int wantedSampleRate, int64_t wantedChannelLayout);

// After a successful AudioOpen (before the unpause): device buffer size :=
// hwBufSize, source := target, empty current buffer, sync averaging reset
// (coefficient e^(log10(0.01) / 20), threshold hwBufSize / target bytes per
// second).
void InitAudioOutput(TVideoState* is, int hwBufSize);

// Closes the host's audio device (when one is open) and forgets its id,
// then frees the video state's resampler output and SoundTouch buffers, the
// resampler, the SoundTouch instance and the spectrum transform. Call after
// the audio decoder was aborted. Safe to call again.
void CloseAudioOutput(TAudioHost& host, TVideoState* is);
