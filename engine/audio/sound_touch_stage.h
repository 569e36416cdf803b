#pragma once
// The SoundTouch stage of the audio output: changes the tempo (playback speed
// on the external clock) and the pitch of the device-format samples in the
// video state's current buffer.
//
// Threads: the audio callback only (through AudioDecodeFrame). The video
// state's SoundTouch fields belong to it; CloseAudioOutput frees the instance
// and the buffers after the device has been closed.
//
// The platform's SoundTouch works on float samples, so the packed 16-bit
// samples are converted on the way in and out (AudioOut.SoundTouchFloatBuf).

class TAudioHost;
struct TVideoState;

// Runs size bytes of packed 16-bit samples at is->AudioOut.Buf through
// SoundTouch (created and configured on first use). tempo: the external
// clock's speed when speedApplies (the external clock is master), else 1.0.
// Returns the bytes now in is->AudioBuf (the SoundTouch buffer); -1 when
// SoundTouch has nothing to give yet or the format is not packed 16-bit;
// AVERROR(ENOMEM) when a buffer or the instance cannot be made.
int SoundTouchStep(TAudioHost& host, TVideoState* is, int size, bool speedApplies, double speed);

// The host's UseSoundTouch is set and the loaded SoundTouch can process the device's
// channel count (`is`'s target; nil: any count).
bool SoundTouchUsable(const TAudioHost& host, const TVideoState* is);
