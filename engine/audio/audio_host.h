#pragma once
// TAudioHost: what the audio output (the device's open and close, the
// device callback and its conversion steps) reports to or asks of the
// player that owns the playback. The player's stage hosts
// (engine/player/stage_hosts.h) implement it.
//
// Threads: each operation names the thread that calls it: SDL's audio
// thread (the callback), or the thread that opens or closes the audio
// stream component (the read thread during the open, the application's or
// a channel thread on a stream switch, the closing thread). The settings are
// the player's properties as they are at the call (relaxed atomics, copies
// for the strings). Nothing here takes an engine lock.

#include <SDL2/SDL_audio.h>

#include <cstdint>
#include <string>

#include "mediasuite/player.h"

class TFFBaseComponent;
struct TVideoState;

class TAudioHost {
 public:
  // The component the log lines are sent for (the player). Any thread.
  virtual const TFFBaseComponent* LogSender() const = 0;
  // Logs `text` at llError; remember: also kept as LastErrorMessage. Any
  // thread.
  virtual void LogError(const std::string& text, bool remember) = 0;

  // ---- The device (the opening or closing thread) ----
  // The callback the device is opened with; its userdata is the video
  // state, and it runs AudioCallback with this host's player.
  virtual SDL_AudioCallback DeviceCallback() const = 0;
  // The device the application chose (empty: SDL's default), and the one
  // opened when it chose none.
  virtual std::string AudioDevice() const = 0;
  virtual void SetAudioDevice(const std::string& name) = 0;
  // The open device's id (0: none); read by any thread.
  virtual uint32_t AudioDeviceId() const = 0;
  virtual void SetAudioDeviceId(uint32_t id) = 0;

  // ---- The device callback (SDL's audio thread) ----
  // When the current callback started (av_gettime_relative).
  virtual int64_t AudioCallbackTime() const = 0;
  virtual void SetAudioCallbackTime(int64_t value) = 0;
  virtual bool Mute() const = 0;
  virtual TAudioVolume AudioVolume() const = 0;
  virtual bool UseSoundTouch() const = 0;
  // AudioHook is set and the application handles OnAudioHook.
  virtual bool AudioHookWanted() const = 0;
  // The playback the hook reports on: the current one, else the one being
  // opened (the device runs before the open has made it current); nil when
  // neither.
  virtual TVideoState* AudioHookPlayback() const = 0;
  // Raises OnAudioHook; the handler may change the bytes in place and may
  // throw (the caller catches).
  virtual void RaiseAudioHook(int64_t pts, uint8_t* buffer, int size, int sampleRate,
                              int channels) = 0;

 protected:
  ~TAudioHost() = default;
};
