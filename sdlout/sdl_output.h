#pragma once
// TSDLOutput: the output back end that draws through SDL2 into a window of
// the application (an adopted X11 window) or into a pop-up SDL window. The
// SDL player (TCustomPlayer, TRIZovedi: mediasuite/sdl_player.h) owns one
// and forwards its settings and operations to it; the engine calls it as its
// TOutputBackEnd. It reaches the engine through TBackEndHost
// (engine/player/back_end_host.h) and the player's properties and events
// through the published player, which is also the sender of what it raises
// and logs.
//
// Threads and locks:
// - The application's thread (normally the main thread), through the
//   published player, sets properties, calls Open, SetScreenHandle,
//   GetCurrentFrame and ScreenRectToVideoRect and reports the output
//   window's size, exposure and end (WindowResized, WindowExposed,
//   WindowClosing).
// - The play thread owns the SDL window, the renderer and the textures while
//   a playback runs: it creates them when they are missing (OpenWindow),
//   draws and presents (RefreshVideo, DisplayVideo, DisplayImage), moves the
//   output to another window when the application asked for it
//   (SetScreenHandle), and releases the renderer when the media closes
//   (CloseDisplay). The application's thread touches window and renderer
//   only while no play thread runs: the open makes an adopted window's
//   renderer before the play thread starts and lets go of its context.
// - SDL on X11 reads the window system's events on the thread that makes,
//   draws and destroys a window, and waits for the X server's answers to
//   those requests in the same event stream. So the play thread that owns a
//   pop-up window also pumps SDL's events (PumpWindowEvents); an adopted
//   window gets no SDL events and nothing pumps for it. The process-wide
//   SDL window lock (sdl_window_lock.h) keeps the pump of one player, the
//   window creation or destruction of another and the drawing of pop-ups
//   apart; it comes after display_lock_.
// - With HookWindowProc the window watcher's thread (x11_window_watcher.h)
//   follows an adopted window on an X connection of its own and reports
//   its size, exposures and destruction like the application would
//   (WindowResized, WindowExposed; a destroyed window posts the close
//   request). It takes display_lock_ only when the window goes while no
//   playback runs. watcher_ is made, pointed and read under display_lock_
//   and joined by the destructor outside it.
// - The video decoder thread runs QueuePicture and the picture hooks
//   (OnVideoHook, OnFrameHook); the subtitle decoder thread DecodeSubtitles.
// - Lock order: play lock (engine), display_lock_, render_lock_ /
//   rect_lock_, picture lock (engine).
//   display_lock_ (re-entrant) guards window_, window_x11_, renderer_, own_window_,
//   render_driver_, renderer_name_, presenter_ and each display; render_lock_ guards
//   SDL_RenderFillRect and SDL_RenderPresent; rect_lock_ guards the engine's
//   display rectangle; settings_lock_ guards window_title_ and the reported
//   window sizes. Scalar settings are relaxed atomics.
//
// Ownership: the player owns its SDL window (also an adopted one: the
// SDL_Window object, never the application's X11 window) and renderer, and
// what it keeps for the playback it shows (textures, scalers; see
// sdlout/playback_output.h), released when that playback closes.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "engine/player/back_end_host.h"
#include "engine/player/output_back_end.h"
#include "mediasuite/sdl_player.h"
#include "platform/bitmap.h"
#include "platform/event.h"
#include "platform/export.h"
#include "platform/locks.h"
#include "sdlout/software_presenter.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;
struct SwsContext;
struct TFrameSlot;
struct TFrameQueue;
struct TSDLPlaybackOutput;
class TX11WindowWatcher;

class TSDLOutput final : public TOutputBackEnd {
 public:
  // Made by the player's constructor (application's thread), which then
  // attaches it to the engine.
  TSDLOutput(TCustomPlayer& player, TBackEndHost& host);
  ~TSDLOutput() override;
  TSDLOutput(const TSDLOutput&) = delete;
  TSDLOutput& operator=(const TSDLOutput&) = delete;

  // ---- Settings (the player's, mediasuite/sdl_player.h) ----
  // Caption of a pop-up window; empty: "<file> @ <class>.<name>".
  std::string WindowTitle() const;
  void SetWindowTitle(const std::string& value);
  // True: the player follows an adopted window by itself (on an X
  // connection and a thread of its own): its size changes, exposures and
  // destruction act as the application's reports below would. False: the
  // application reports them. Changing it while a window is adopted starts
  // or ends the watch at once.
  bool HookWindowProc() const { return hook_window_proc_.load(kRelaxed); }
  void SetHookWindowProc(bool value);
  // CloseDisplay paints the background: > 0 always, 0 never, < 0 unless an
  // open is replacing the previous playback.
  int32_t ClearOnClose() const { return clear_on_close_.load(kRelaxed); }
  void SetClearOnClose(int32_t value) { clear_on_close_.store(value, kRelaxed); }
  // A pop-up window covers the desktop.
  bool FullScreen() const { return full_screen_.load(kRelaxed); }
  void SetFullScreen(bool value) { full_screen_.store(value, kRelaxed); }
  // 0 keep the picture's aspect; negative fill the area; positive force that
  // width/height ratio. A change redraws the picture.
  float AspectRatio() const { return aspect_ratio_.load(kRelaxed); }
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
  uintptr_t ScreenHandle() const { return host_.window_handle_.load(kRelaxed); }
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
  void SetShowMode(int32_t mode) override;
  TBitmap* GetCurrentFrame(int64_t& pts) override;
  // Moves the output to another window (0: a pop-up window). While a
  // playback runs, the play thread makes the move before its next display
  // and this call waits for it (up to 2 s, serving main-thread calls).
  void SetScreenHandle(uintptr_t handle) override;

  static constexpr auto kRelaxed = std::memory_order_relaxed;

  // The first step of the destructor of the most derived player class:
  // ends the window watch, detaches OnVideoHook and stops the engine
  // (StopForDestruction), so no engine thread calls the output while the
  // player's parts are taken apart.
  void StopOutputForDestruction();

  // ---- Output back-end interface (engine threads) ----
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override;
  void DecodeSubtitles(TVideoState* is) override;
  void RefreshVideo(TVideoState* is, double& remainingTime) override;
  void FileOpenScreenSize(TVideoState* is, int& width, int& height) override;
  void FinishFileOpen(TVideoState* is, int width, int height, bool reported) override;
  void CloseDisplay() override;
  void ReleasePlaybackOutput() override;
  void DisplayResized() override;
  void PumpWindowEvents() override;

  // ---- Drawing surface (play thread, display lock held) ----
  // Window and renderer for the display step: 0, or -1 when they could not
  // be made (the media has then been closed).
  int OpenWindow(TVideoState* is);
  // Makes (or resizes and reuses) the SDL window on `handle` and its
  // renderer; width/height in: wanted size, out: the window's size. A
  // failure logs and, with closeOnFailure, closes the media.
  bool CreateWindowAndRenderer(uintptr_t handle, int& width, int& height,
                               bool closeOnFailure = true);
  int ReallocTexture(SDL_Texture*& texture, uint32_t format, int width, int height, int blendMode,
                     bool clear);
  int UploadTexture(SDL_Texture*& texture, const AVFrame* frame, SwsContext*& swsContext);
  void FillRectangle(int x, int y, int width, int height);

  // One complete frame of output: clear, picture or visualisation, present
  // (with kBackgroundOnly: clear and present). It skips the frame when
  // display_lock_ is busy and opens a missing window with the lock given
  // up, which the thread-safety analysis cannot follow (the lock is held
  // through a std::unique_lock).
  enum class TDisplayContent { kEverything, kBackgroundOnly };
  void DisplayVideo(TVideoState* is, TDisplayContent content = TDisplayContent::kEverything)
      SUITE_NO_THREAD_SAFETY_ANALYSIS;
  // Play thread, while a playback's first picture is still being decoded:
  // a pop-up of a set size (ScreenWidth) that has no window yet gets it now,
  // shown with the background. Making the window and the window system's
  // first drawing into it (mapping, the surface's pages) then overlap the
  // decoding instead of delaying the picture. A window kept from an earlier
  // playback, an adopted window and a pop-up sized by its picture wait for
  // the picture as before.
  void ShowWindowBeforeFirstPicture(TVideoState* is);
  // Draws the last shown picture with its subtitle; returns that slot.
  TFrameSlot* DisplayImage(TVideoState* is);
  // Draws the text subtitles due at vp's time over the picture drawn into
  // the target rectangle (x, y, width, height): blended into the window's
  // surface when the picture was just converted there (pictureInSurface)
  // and the surface takes it, else through an overlay texture updated when
  // the text changes.
  void DrawTextSubtitles(TVideoState* is, const TFrameSlot& vp, int x, int y, int width, int height,
                         bool pictureInSurface);

  // Video decoder thread: OnVideoHook on `src` drawn back into `dst`. True
  // when the picture was replaced.
  bool ApplyVideoHook(const AVFrame* src, AVFrame* dst, const int dstLineSizes[], int srcFormat,
                      int dstFormat, int width, int height, double pts);

 private:
  // SetScreenHandle to a new handle: the move itself.
  void MoveOutput(uintptr_t handle);
  // Releases textures, renderer and SDL window and shows an adopted window
  // again; the screen handle becomes `newHandle`. Display lock held.
  void ReleaseWindow_Locked(TVideoState* is, uintptr_t newHandle) SUITE_REQUIRES(display_lock_);
  // SDL_DestroyWindow, then maps an adopted application window again (SDL
  // unmaps the windows it lets go). Display lock held.
  void DestroySDLWindow_Locked() SUITE_REQUIRES(display_lock_);
  // Open (application's thread, before the input is opened and before any
  // play thread runs): makes window and renderer for an adopted window, so
  // that the first picture is not held back by the renderer's set-up while
  // the sound already plays. The renderer's context is then let go, for the
  // play thread to take. Nothing on failure: the display step tries again.
  void PrepareWindow();
  // Play thread: carries out a pending SetScreenHandle.
  void ServeScreenSwitch(TVideoState* is);
  // Makes the SDL window follow the video state's display size when they
  // differ (after a resize command): resizes a pop-up; adopts an
  // application's window again at its new size. Display lock held.
  void FollowDisplaySize_Locked(TVideoState* is) SUITE_REQUIRES(display_lock_);
  // Drops the subtitles whose time is over and clears what they drew.
  void ExpireSubtitles(TVideoState* is) override;
  // The last client size the application reported for `handle`; false when
  // none was reported.
  bool ReportedSize(uintptr_t handle, int& width, int& height) const;

  // The window watch (window_watch.cpp). Watches `handle`, adopted as
  // `window`, when HookWindowProc is set; display lock held.
  void WatchWindow_Locked(SDL_Window* window, uintptr_t handle) SUITE_REQUIRES(display_lock_);
  void UnwatchWindow_Locked() SUITE_REQUIRES(display_lock_);
  // Ends the watcher thread and its connection (destructor).
  void StopWatcher();
  // Watcher thread: the adopted window `handle` was destroyed.
  void WatchedWindowDestroyed(uintptr_t handle);
  // The screen handle is a window the watcher saw destroyed.
  bool WindowGone() const;
  // Open: lets go of an SDL window left on a destroyed window.
  void ForgetGoneWindow();

  // Drawing surface; guarded by display_lock_.
  TCriticalSection display_lock_;
  TCriticalSection render_lock_;
  TCriticalSection rect_lock_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  bool own_window_ = false;
  uintptr_t window_x11_ = 0;      // the X11 window window_ draws into
  std::string render_driver_;     // the SDL_RENDER_DRIVER hint when the renderer was made
  std::string renderer_name_;     // the renderer's own name
  TSoftwarePresenter presenter_;  // how pictures reach renderer_
  // The textures and scalers of the playback shown (threads and locks: see
  // its header); made with the player.
  const std::unique_ptr<TSDLPlaybackOutput> playback_;
  std::atomic<bool> switching_{false};
  std::unique_ptr<TX11WindowWatcher> watcher_ SUITE_GUARDED_BY(display_lock_);
  std::atomic<uintptr_t> gone_window_{0};  // the adopted window seen destroyed

  // A SetScreenHandle waiting for the play thread.
  std::atomic<bool> switch_pending_{false};
  std::atomic<uintptr_t> switch_handle_{0};

  // Settings.
  mutable TLock settings_lock_;
  std::string window_title_ SUITE_GUARDED_BY(settings_lock_);
  uintptr_t reported_handle_ SUITE_GUARDED_BY(settings_lock_) = 0;
  int reported_width_ SUITE_GUARDED_BY(settings_lock_) = 0;
  int reported_height_ SUITE_GUARDED_BY(settings_lock_) = 0;
  std::atomic<bool> hook_window_proc_{true};
  std::atomic<int32_t> clear_on_close_{-1};
  std::atomic<bool> full_screen_{false};
  std::atomic<float> aspect_ratio_{0.0f};

  // Display colours (red, green, blue).
  const TRGBColor background_color_{0, 0, 0};
  const TRGBColor wave_color_{255, 255, 255};
  const TRGBColor separator_color_{0, 0, 255};
  static constexpr double kVisualisationInterval = 0.02;  // seconds

  // The published player (properties, events, the sender) and the engine's
  // host interface; both outlive the output.
  TCustomPlayer& player_;
  TBackEndHost& host_;
};
