#pragma once
// The SDL output player, TRIZovedi: plays media files, URLs and memory
// streams into an X11 window of the application (Open(file, windowId,
// paused)) or into a pop-up window (windowId 0).
//
// With HookWindowProc (the default) the player follows the window by
// itself: its resizes, exposures and destruction need no report. Load the
// media libraries once with LoadAVLib("") (the system's) or a folder.
//
// Threads: call the player from one application thread (normally the main
// thread). Each event (OnState, OnPosition, OnFileOpen, OnOpenFailed,
// OnAudioHook, OnFrameHook, OnVideoHook, OnVideoRender) says on which
// thread it runs in its declaration; with TriggerEventInMainThread the
// state, position and open events come to the main thread, which must then
// run the suite's main-thread calls (qt_player_widget.h does it for Qt;
// other loops call ServeMainThreadCalls when woken, see mediasuite/base.h).
// The state, position and open-failed handlers may call the player back,
// destroying it included (player.h says what an operation does
// there); the handlers raised inside drawing (OnVideoRender) and the hooks
// must not.
//
// Seeking (TFFBasePlayer::Seek): a keyframe seek by default, which may
// show a picture seconds before the target; with sfExact an exact seek that
// shows the picture whose display time covers the target and starts the
// sound there (ExactStartTime does the same for StartTime);
// StepToPreviousFrame shows the picture before the one on screen.
//
// Codes: TPlayState, TShowMode, TSyncType, TEndAction, TLogLevel, TSeekFlag.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "mediasuite/bitmap.h"
#include "mediasuite/media_info.h"  // MediaInfo()
#include "mediasuite/player.h"
#include "mediasuite/base.h"  // the main-thread calls

class TSDLOutput;

/// The SDL output player: draws through SDL2 into a window of the
/// application (an adopted X11 window) or into a pop-up SDL window. Its
/// drawing (TSDLOutput, owned) says which thread owns the window, the
/// renderer and the textures; the application calls it from its own thread.
/// TRIZovedi is its published form.
class SUITE_API TCustomPlayer : public TFFBasePlayer {
 public:
  TCustomPlayer();
  ~TCustomPlayer() override;

  std::string ClassName() const override { return "TCustomPlayer"; }

  // ---- Events ----
  // Video decoder thread, always (VideoHook True): draw on the bitmap (its
  // canvas is locked meanwhile); the drawing replaces the picture unless the
  // handler clears `update`. The handler must not wait for the main thread.
  TEventHandler<TVideoHookEvent> OnVideoHook;
  // Play thread, before each picture is copied to the renderer, with the
  // play lock and the output's display lock held (the one event raised
  // under engine locks: the picture it sees is the one about to be
  // presented). The handler must return quickly, must not call back into
  // the player and must not wait for another thread.
  TEventHandler<TNotifyEvent> OnVideoRender;

  // ---- Settings ----
  // Caption of a pop-up window; empty: "<file> @ <class>.<name>".
  std::string WindowTitle() const;
  void SetWindowTitle(const std::string& value);
  // True: the player follows an adopted window by itself (on an X
  // connection and a thread of its own): its size changes, exposures and
  // destruction act as the application's reports below would. False: the
  // application reports them. Changing it while a window is adopted starts
  // or ends the watch at once.
  bool HookWindowProc() const;
  void SetHookWindowProc(bool value);
  // CloseDisplay paints the background: > 0 always, 0 never, < 0 unless an
  // open is replacing the previous playback.
  int32_t ClearOnClose() const;
  void SetClearOnClose(int32_t value);
  // A pop-up window covers the desktop.
  bool FullScreen() const;
  void SetFullScreen(bool value);
  // 0 keep the picture's aspect; negative fill the area; positive force that
  // width/height ratio. A change redraws the picture.
  float AspectRatio() const;
  void SetAspectRatio(float value);

  // ---- Operations (application's thread) ----
  // Opens fileName for the window `handle` (0: a pop-up window) without
  // waiting for the open.
  bool Open(const std::string& fileName, uintptr_t handle, bool openPaused);
  // Window rectangle (window pixels, any corner order) to picture pixels,
  // clipped to where the picture is drawn; all zeros without playback.
  void ScreenRectToVideoRect(const TRect& windowRect, TRect& videoRect);
  // The render driver in use ("opengl", "software", ...), empty before the
  // first renderer.
  std::string RenderDriverName() const;
  // The window the output is in (the adopted handle, or the pop-up's X11
  // window); 0 = none.
  uintptr_t ScreenHandle() const;
  // The display rectangle of the last picture (left, top, right, bottom).
  TRect DisplayRect();

  // ---- The application's reports about its output window ----
  // This platform tells SDL nothing about an adopted window: the
  // application reports its client size in device pixels after every
  // change (and once when it is shown). When the output is on `handle` the
  // resize command reaches the play thread, which resizes the SDL window
  // and redraws. Any thread.
  void WindowResized(uintptr_t handle, int width, int height);
  // The window needs drawing again (exposed); a paused picture is redrawn.
  void WindowExposed(uintptr_t handle);
  // The window is about to go away (call before the X11 window is
  // destroyed): when the output is on it, the playback is stopped and the
  // SDL window released. Application's thread. With HookWindowProc a
  // destroyed window also stops the playback (after the fact; errors of
  // drawing into the gone window are kept from the application).
  void WindowClosing(uintptr_t handle);

  // ---- Output operations (application's thread) ----
  using TFFBasePlayer::SetShowMode;
  void SetShowMode(int32_t mode) override;
  TBitmap* GetCurrentFrame(int64_t& pts) override;
  // Moves the output to another window (0: a pop-up window). While a
  // playback runs, the play thread makes the move before its next display
  // and this call waits for it (up to 2 s, serving main-thread calls).
  void SetScreenHandle(uintptr_t handle) override;

 protected:
  static constexpr auto kRelaxed = std::memory_order_relaxed;

  // The first step of the destructor of the most derived class: detaches
  // OnVideoHook and stops the engine. A class derived from this one calls it
  // first in its destructor, so no engine thread calls the player's
  // operations while its parts are taken apart.
  void StopOutputForDestruction();

 private:
  // The drawing (owned; attached to the engine from the constructor to the
  // destructor).
  std::unique_ptr<TSDLOutput> output_;
};

// The published player.
class SUITE_API TRIZovedi : public TCustomPlayer {
 public:
  ~TRIZovedi() override;
  std::string ClassName() const override { return "TRIZovedi"; }
};
