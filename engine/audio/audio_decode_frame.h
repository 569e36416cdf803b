#pragma once
// The audio output's conversion step: the next decoded sample frame of the
// video state's sample queue converted to the device format (resampler,
// optionally SoundTouch for tempo and pitch), with the sample count adjusted
// when audio follows a foreign master clock.
//
// Threads: SDL's audio thread (the device callback). Reads the sample queue
// through its own lock, the clocks and the host's settings; takes no other
// lock.

class TAudioHost;
struct TVideoState;

// Prepares the next buffer of device-format bytes (the video state's
// AudioOut.Buf, AudioOut.BufSize is left to the caller). Returns its size in bytes
// and its pts (seconds, NaN unknown) in `pts`; -1 when nothing can be played
// now, AVERROR_EOF at the end of input, AVERROR(ENOMEM) when a buffer cannot
// grow.
int AudioDecodeFrame(TVideoState* is, double& pts, TAudioHost& host);

// The number of samples to make out of a frame of `sampleCount` samples so
// that the audio clock converges to a foreign master clock.
int SynchronizeAudio(TVideoState* is, int sampleCount);
