#pragma once
// TOutputBackEnd: what the engine asks of the output back end that draws
// its pictures, sound pictures and subtitles. The engine names no back end:
// a player's output implements this interface and attaches itself to its
// engine (TPlayerEngine::AttachOutput, engine/player/player_engine.h); the
// engine's threads call these operations (each comment gives the thread
// and the locks held). What a back end may use of the engine in turn is
// TBackEndHost (back_end_host.h). Where a comment says "Here: ...", the
// interface gives the default.

#include <cstdint>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include "mediasuite/player.h"
#include "platform/bitmap.h"

struct TVideoState;

class TOutputBackEnd {
 public:
  virtual ~TOutputBackEnd() = default;

  // Video decoder thread, no engine lock held: queue one decoded, filtered
  // frame (pts and duration in seconds, pos the packet's byte position,
  // serial the decoder's packet serial). 0, or -1 when the picture queue was
  // aborted (ends the decoder). The back end takes the frame's reference;
  // the caller unreferences what is left. See TBackEndHost::QueuePictureSteps.
  virtual int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                           int64_t pos, int serial) = 0;
  // Subtitle decoder thread: the thread's whole body (see
  // TBackEndHost::DecodeSubtitleLoop).
  virtual void DecodeSubtitles(TVideoState* is) = 0;
  // Play thread, play lock held: show what is due; lower remainingTime
  // (seconds, never raise it) to the delay until the next action; then
  // UpdatePosition and clear the force-refresh flag.
  virtual void RefreshVideo(TVideoState* is, double& remainingTime) = 0;
  // Play thread, play lock held, on an SDL_USEREVENT command. Here: nothing.
  virtual void AllocatePicture(TVideoState*) {}
  // The start step's report, in two halves around OnFileOpen, which the
  // engine raises between them (the start step's thread, main thread when
  // TriggerEventInMainThread): the screen size the handler gets for `is`
  // (the playback being started) ...
  virtual void FileOpenScreenSize(TVideoState* is, int& width, int& height) = 0;
  // ... and settling the output size with what the handler left there
  // (reported: a handler ran). Not called when the handler destroyed the
  // player. `is` is nil when no playback is current.
  virtual void FinishFileOpen(TVideoState* is, int width, int height, bool reported) = 0;
  // Application thread (and CycleShowMode): store the mode in ShowMode;
  // with a video state, resolve 0 to the back end's default and apply it
  // when it differs from the video state's show mode.
  virtual void SetShowMode(int32_t mode) = 0;
  // Application thread: the picture on screen as an RGB bitmap owned by the
  // back end (overwritten by the next call); pts in microseconds from the
  // media start, -1 when there is no picture.
  virtual TBitmap* GetCurrentFrame(int64_t& pts) = 0;
  // Open (before the input is opened) or application thread: move the
  // output to another window (X11 window id, 0 = none). Here: nothing.
  virtual void SetScreenHandle(uintptr_t) {}
  // CloseMedia, after the video state was released. Here: nothing.
  virtual void CloseDisplay() {}
  // The thread that closes the current playback (CloseVideoState), once
  // the playback's decoder threads are joined and its play thread has
  // stopped or is the caller; before CloseDisplay: free what the back end
  // keeps for the playback it shows (textures, scalers), so that the next
  // playback starts afresh. Not called for an open that failed (nothing was
  // shown for it). Here: nothing.
  virtual void ReleasePlaybackOutput() {}
  // Play thread, play lock held, after a window's resize command stored the
  // new display size: drop what was drawn for the old size. Here: nothing.
  virtual void DisplayResized() {}
  // Play thread, play lock held, when the display refresh's timing says the
  // subtitles' time is over: drop them and clear what they drew (the
  // engine's part is TBackEndHost::ExpireSubtitles).
  virtual void ExpireSubtitles(TVideoState* is) = 0;
  // Video decoder thread, while it builds a video graph: the pixel formats
  // the graph's sink may deliver, ended by AV_PIX_FMT_NONE (at most
  // kOutputPixelFormatCount entries), valid while the output exists. Here:
  // nil, the engine's own list (AV_PIX_FMT_YUV420P alone).
  virtual const AVPixelFormat* OutputPixelFormats() const { return nullptr; }
  // The show mode that mode 0 (smDefault) stands for, given which streams
  // are open: read by the open when ShowMode is 0, and by SetShowMode(0).
  // Any thread. Here: pictures when there is video, else waves.
  virtual int32_t DefaultShowMode(bool videoOpen, bool audioOpen) const {
    (void)audioOpen;
    return videoOpen ? smVideo : smWaves;
  }
  // Play thread, play lock held, at every step of its wait (paused too):
  // let the window system's events of the back end's own windows into SDL's
  // queue, where the SDL event thread takes them. Here: nothing.
  virtual void PumpWindowEvents() {}
  // Whether the back end draws through SDL's video subsystem: only then does
  // the set-up list SDL's video and render drivers and log the current
  // video driver. Application's thread. Here: true.
  virtual bool UsesSDLVideo() const { return true; }
};
