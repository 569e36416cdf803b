#pragma once
// The SDL audio device callback: pulls device-format buffers from
// AudioDecodeFrame, hands them to OnAudioHook and the visualisation's sample
// ring, applies mute and volume and moves the audio clock.
//
// Threads: SDL's audio thread while the device is open. The callback owns the
// video state's audio conversion fields from the device's unpause to its
// close; it reads the clocks and the player's settings (relaxed atomics) and
// takes no lock. The visualisation (display refresh) reads the sample ring,
// its write index and AudioOut.WriteBufSize, all relaxed atomics.

#include <SDL2/SDL_stdinc.h>

#include <cstdint>

class TAudioHost;
struct TVideoState;

// The device callback's body for `is`, with what it reports going to
// `host` (the host's DeviceCallback runs it). SDL's audio thread.
void AudioCallback(TAudioHost& host, TVideoState* is, Uint8* stream, int length);

// Raises the host's audio hook (AudioHook set, a current or opening video
// state) with the bytes about to be played; the handler may change them in
// place. pts in seconds: the audio clock after these bytes.
void FireAudioHook(TAudioHost& host, uint8_t* buffer, int size, double pts);

// Appends size / 2 signed 16-bit samples to the sample ring, wrapping at
// kSampleArraySize.
void UpdateSampleDisplay(TVideoState* is, const int16_t* samples, int sizeInBytes);
