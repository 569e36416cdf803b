#pragma once
// TPlayerWidget: a Qt widget that plays media files into itself through the
// SDL output player it owns. Embedding in a Qt program:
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
// run on the threads mediasuite/player.h documents for them.
// Ownership: the widget owns its player; Player() is valid while it lives.

#include <cstdint>
#include <memory>
#include <string>

#include "qtwidget/video_widget.h"
#include "platform/export.h"

class TRIZovedi;

// A Qt widget that plays media with the SDL player it owns (see the top
// of this file).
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
