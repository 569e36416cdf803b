#pragma once
// The audio output: opening the SDL audio device, the device callback that
// pulls decoded sample frames from the video state's sample queue, converts
// them to the device format (resampler, optionally SoundTouch for tempo and
// pitch), hands them to OnAudioHook and the visualisation's sample ring,
// applies mute and volume and moves the audio clock.
//
// Threads:
// - AudioOpen, InitAudioOutput and CloseAudioOutput run on the thread that
//   opens or closes the audio stream component (the read thread during the
//   open, the application's or a channel thread on a stream switch, the
//   closing thread). AudioOpen and CloseAudioOutput hold the SDL runtime lock
//   (SDLLoader().Lock) themselves, because device names and ids are
//   process-wide; a caller that already holds it may (the lock is
//   re-entrant).
// - AudioCallback, AudioDecodeFrame, SynchronizeAudio, FireAudioHook and
//   UpdateSampleDisplay run on SDL's audio thread while the device is open.
//   They own the video state's audio conversion fields (AudioBuf..., SwrCtx,
//   SoundTouch..., the averaging fields) from the device's unpause to its
//   close; the opener sets them up before the unpause and the closer frees
//   them after SDL_CloseAudioDevice has stopped the thread. They read the
//   clocks, the player's settings (relaxed atomics) and the sample queue
//   (through its own lock), and take no other lock.
// - The visualisation (display refresh) reads the sample ring, its write
//   index and AudioWriteBufSize, all relaxed atomics.

#include <SDL2/SDL_stdinc.h>

#include <cstdint>

#include "engine/audio/audio_params.h"

class TFFBasePlayer;
struct TVideoState;

// Opens the audio device named by the player's AudioDevice (empty: SDL's
// default) for `is`, falling back through channel counts and sample rates.
// Honours the environment variable SDL_AUDIO_CHANNELS. The device starts
// paused; unpause it with SDL_PauseAudioDevice(player->AudioDeviceId(), 0)
// once the audio decoder runs. On success stores the device id in the
// player, fills `target` with the device format (packed signed 16-bit) and
// returns the device buffer size in bytes; else -1 after LogError
// (remembered).
int AudioOpen(TFFBasePlayer* player, TVideoState* is, int wantedChannels, TAudioParams& target,
              int wantedSampleRate, int64_t wantedChannelLayout);

// After a successful AudioOpen (before the unpause): device buffer size :=
// hwBufSize, source := target, empty current buffer, sync averaging reset
// (coefficient e^(log10(0.01) / 20), threshold hwBufSize / target bytes per
// second).
void InitAudioOutput(TVideoState* is, int hwBufSize);

// Closes the player's audio device (when one is open) and forgets its id,
// then frees the video state's resampler output and SoundTouch buffers, the
// resampler, the SoundTouch instance and the spectrum transform. Call after
// the audio decoder was aborted. Safe to call again.
void CloseAudioOutput(TFFBasePlayer* player, TVideoState* is);

// The SDL audio callback; `opaque` is the video state. SDL's audio thread.
void SDLCALL AudioCallback(void* opaque, Uint8* stream, int length);

// Prepares the next buffer of device-format bytes (the video state's
// AudioBuf, AudioBufSize is left to the caller). Returns its size in bytes
// and its pts (seconds, NaN unknown) in `pts`; -1 when nothing can be played
// now, AVERROR_EOF at the end of input, AVERROR(ENOMEM) when a buffer cannot
// grow.
int AudioDecodeFrame(TVideoState* is, double& pts, TFFBasePlayer* player);

// The number of samples to make out of a frame of `sampleCount` samples so
// that the audio clock converges to a foreign master clock.
int SynchronizeAudio(TVideoState* is, int sampleCount);

// UseSoundTouch is set and the loaded SoundTouch can process the device's
// channel count (`is`'s target; nil: any count).
bool SoundTouchUsable(TFFBasePlayer* player, const TVideoState* is);

// Raises OnAudioHook (AudioHook set, a current video state) with the bytes
// about to be played; the handler may change them in place. pts in seconds.
void FireAudioHook(TFFBasePlayer* player, uint8_t* buffer, int size, double pts);

// Appends size / 2 signed 16-bit samples to the sample ring, wrapping at
// kSampleArraySize.
void UpdateSampleDisplay(TVideoState* is, const int16_t* samples, int sizeInBytes);
