#pragma once
// TTrackBar: a slider that also shows a selection range under its groove
// (the position bar shows the played part that way). A left click on the
// groove puts the slider there at once, as if it had been dragged there:
// valueChanged while the button is held, sliderReleased when it is let go
// (the programs act on a position when the user lets go of the slider).
//
// Threads: main thread only (a widget).

#include <QSlider>

class TTrackBar : public QSlider {
 public:
  explicit TTrackBar(Qt::Orientation orientation, QWidget* parent = nullptr);

  int SelStart() const { return sel_start_; }
  int SelEnd() const { return sel_end_; }
  void SetSelStart(int value);
  void SetSelEnd(int value);
  // Whether the handle is drawn (hidden: groove and selection only).
  void SetSliderVisible(bool visible);
  bool SliderVisible() const { return slider_visible_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int sel_start_ = 0;
  int sel_end_ = 0;
  bool slider_visible_ = true;
};
