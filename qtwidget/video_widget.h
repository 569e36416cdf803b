#pragma once
// TVideoWidget: a native Qt widget whose X11 window the SDL output player
// adopts. Qt paints nothing into it (no paint engine, no background, no
// auto-fill), so SDL's pictures stay on screen.
//
// SDL is told nothing by the X server about a window it did not create, so
// the widget reports to its player: its client size in device pixels after
// every resize and when shown, each exposure (a paused picture is drawn
// again), and its end (before the X11 window is destroyed, so the player
// stops drawing into it and lets it go).
//
// Threads: main thread only (it is a widget). The player is borrowed: it
// must outlive the widget, or be detached with SetPlayer(nullptr) first.

#include <cstdint>

#include <QWidget>

#include "platform/export.h"

class TCustomPlayer;

// A native Qt widget an SDL player draws into (see the top of this file).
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
