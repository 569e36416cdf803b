#pragma once
// The Qt player widget, TPlayerWidget: create it, show it, Open(file). It
// owns its TRIZovedi (Player()), installs the main-thread hooks on Qt's
// event loop once per process, and lets go of its window safely. For a
// player the application owns itself: TVideoWidget (the native surface
// only) and EnsureQtMainThreadHooks.

#include <cstdint>
#include <memory>
#include <string>

#include <QWidget>

#include "mediasuite/base.h"
#include "mediasuite/sdl_player.h"

class TCustomPlayer;  // the SDL output player's base (mediasuite/sdl_player.h)

// Hooks that let the suite's main-thread hand-off (mediasuite/base.h) run on
// Qt's event loop: a worker that queues a call wakes the loop with a queued
// invocation, and PumpMessages processes Qt's pending events. Install them
// once on the main thread after the QApplication exists; the hooks then run
// on whatever thread the hand-off calls them from.

// Records the calling thread as the main thread and installs both hooks.
SUITE_API void InstallQtMainThreadHooks();
// InstallQtMainThreadHooks unless they are installed (the player widget
// calls it for each widget; main thread).
SUITE_API void EnsureQtMainThreadHooks();
// Removes them again (before the QApplication goes away).
SUITE_API void RemoveQtMainThreadHooks();

// A native Qt widget whose X11 window the SDL output player adopts. Qt
// paints nothing into it (no paint engine, no background, no auto-fill), so
// SDL's pictures stay on screen.
//
// SDL is told nothing by the X server about a window it did not create, so
// the widget reports to its player: its client size in device pixels after
// every resize and when shown, each exposure (a paused picture is drawn
// again), and its end (before the X11 window is destroyed, so the player
// stops drawing into it and lets it go).
//
// Threads: main thread only (it is a widget). The player is borrowed: it
// must outlive the widget, or be detached with SetPlayer(nullptr) first.
class SUITE_API TVideoWidget : public QWidget {
 public:
  // A native widget (it gets an X11 window of its own when shown).
  explicit TVideoWidget(QWidget* parent = nullptr);
  ~TVideoWidget() override;

  // The player that draws into this widget (nil: none).
  void SetPlayer(TCustomPlayer* player);
  // @copydoc SetPlayer()
  TCustomPlayer* Player() const { return player_; }

  // The X11 window id to hand to the player: 0 when Qt does not run on X11
  // (QT_QPA_PLATFORM other than xcb), where no native window exists. Take it
  // after the widget has been shown.
  uintptr_t Handle();

  // Qt runs on X11, so widgets have X11 windows SDL can adopt.
  static bool NativeWindowsAvailable();

  // Client size in device pixels.
  int DeviceWidth() const;
  // @copydoc DeviceWidth()
  int DeviceHeight() const;

  // None: SDL paints the widget, Qt does not.
  QPaintEngine* paintEngine() const override { return nullptr; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Tells the player that the X11 window goes.
  void ReportClosing();

 private:
  void ReportSize();

  TCustomPlayer* player_ = nullptr;
};

// A Qt widget that plays media files into itself through the SDL output
// player it owns. Embedding in a Qt program:
//
//   TPlayerWidget video;            // after the QApplication exists
//   video.show();
//   video.Open("clip.mkv");         // false: LastErrorMessage() says why
//
// The widget installs the suite's main-thread hooks on Qt's event loop
// (once per process), loads the media libraries on the first Open (the
// system's, or those of LibraryFolder()), hands its native X11 window to the
// player and reports the window's size, exposures and end to it; it stops
// the player and lets go of its window before the X11 window is destroyed.
// Player() gives the player's own properties, events and operations
// (pause, seek, volume, OnState, ...).
//
// Threads: main (GUI) thread only, like every widget. The player's events
// run on the threads sdl_player.h documents for them.
// Ownership: the widget owns its player; Player() is valid while it lives.
class SUITE_API TPlayerWidget : public TVideoWidget {
 public:
  // The widget and its TRIZovedi; installs the main-thread hooks on Qt's
  // event loop (EnsureQtMainThreadHooks).
  explicit TPlayerWidget(QWidget* parent = nullptr);
  ~TPlayerWidget() override;

  // Opens and plays fileName (a file name or URL) in this widget, without
  // waiting for the open; a failed open raises the player's OnOpenFailed.
  // False when the libraries cannot be loaded, Qt does not run on X11 or
  // the open could not start.
  bool Open(const std::string& fileName, bool openPaused = false);
  // Stops the playback and waits for the stop.
  void Stop();

  // The folder the media libraries are loaded from on the first Open
  // ("": the system's standard search).
  std::string LibraryFolder() const { return library_folder_; }
  void SetLibraryFolder(const std::string& folder) { library_folder_ = folder; }

  // Why the last operation failed.
  std::string LastErrorMessage() const;

  // The widget's player, for its properties and events.
  TRIZovedi& Player() { return *player_; }

 private:
  std::unique_ptr<TRIZovedi> player_;
  std::string library_folder_;
  std::string error_;  // the widget's own failures (no X11 window)
};
