#pragma once
// TImageControl: an image control of the bitmap player's window. It keeps a
// picture of its own (the control's bitmap), paints it, and reports mouse
// presses, moves, releases and double clicks in its own pixels.
//
// Threads: main thread only (a Qt widget). The size it last had is also
// kept in atomics, for the player's play thread to ask (audio bitmap size).

#include <QColor>
#include <QImage>
#include <QWidget>

#include <atomic>
#include <functional>

#include "mediasuite/bitmap.h"

class TImageControl : public QWidget {
 public:
  TImageControl(QWidget* parent, QColor background);

  // The control's own picture; its size may lag behind the control's.
  QImage& Picture() { return picture_; }
  QColor Background() const { return background_; }

  // Fills the whole picture (at the control's size) with colour.
  void Clear(QColor colour);
  // Draws `image` scaled with `aspect` and centred (see FitPicture); first
  // resizes the picture to the control and fills it with the background
  // when the sizes differ. Returns where the image went; an empty rectangle
  // when the control has no area.
  TRect DrawPicture(const QImage& image, float aspect);

  // The size last laid out (any thread).
  int SafeWidth() const { return width_.load(std::memory_order_relaxed); }
  int SafeHeight() const { return height_.load(std::memory_order_relaxed); }

  // Mouse reports: button, x, y in the control's pixels.
  std::function<void(Qt::MouseButton button, int x, int y)> OnMouseDown;
  std::function<void(Qt::MouseButtons buttons, int x, int y)> OnMouseMove;
  std::function<void(Qt::MouseButton button, int x, int y)> OnMouseUp;
  std::function<void()> OnDoubleClick;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  QImage picture_;
  QColor background_;
  std::atomic<int> width_{0};
  std::atomic<int> height_{0};
};
