#pragma once
// TVideoPanel: the panel player's video panel (Panel1). While the player
// draws into it, it is the player's surface (a TVideoWidget: Qt paints
// nothing there); while nothing draws into it (before the first open, after
// a stop or a failed open, while the video plays on another target) it looks
// like an empty panel with its caption, painted by Qt, so no stale picture
// stays on it.
//
// Threads: main thread only (a widget).

#include <QString>

#include "mediasuite/qt_player_widget.h"

class TVideoPanel : public TVideoWidget {
 public:
  explicit TVideoPanel(const QString& caption, QWidget* parent = nullptr);

  // Whether the player draws into the panel now. Leaving the video repaints
  // the panel at once with its caption.
  void SetVideoShown(bool shown);
  bool VideoShown() const { return video_shown_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QString caption_;
  bool video_shown_ = true;
};
