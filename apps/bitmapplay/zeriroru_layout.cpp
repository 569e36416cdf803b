/*
 * Computes the window's rectangles from the client size, working upwards from the bottom edge for
 * all but the two video images, and fits a picture into a control.
 */
#include "apps/bitmapplay/zeriroru_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 8;
constexpr int kImage1Height = 200;
constexpr int kImage3Height = 100;
constexpr int kTrackBarHeight = 30;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;
constexpr int kLabelWidth = 80;

TRect At(int left, int top, int width, int height) {
  // A window too small for its controls gives empty rectangles, not reversed ones.
  return TRect{left, top, left + std::max(width, 0), top + std::max(height, 0)};
}

}  // namespace

TZERiroruLayout ZERiroruLayout(int clientWidth, int clientHeight) {
  TZERiroruLayout layout;
  const int innerWidth = clientWidth - 2 * kMargin;
  const int buttonsTop = clientHeight - kMargin - kButtonHeight;
  const int trackTop = buttonsTop - kMargin - kTrackBarHeight;
  const int image3Top = trackTop - kMargin - kImage3Height;
  const int image2Top = kMargin + kImage1Height + kMargin;
  layout.Image1 = At(kMargin, kMargin, innerWidth, kImage1Height);
  // Image2 takes the height that is left: for 688 the rows start at 655, 617 and 509, so it gets
  // 509 - 8 - 216 = 285.
  layout.Image2 = At(kMargin, image2Top, innerWidth, image3Top - kMargin - image2Top);
  layout.Image3 = At(kMargin, image3Top, innerWidth, kImage3Height);
  layout.TrackBar1 = At(kMargin, trackTop, innerWidth, kTrackBarHeight);
  for (int i = 0; i < 4; ++i)
    layout.Buttons[i] =
        At(kMargin + i * (kButtonWidth + kMargin), buttonsTop, kButtonWidth, kButtonHeight);
  const int labelsLeft = kMargin + 4 * (kButtonWidth + kMargin) + kMargin;
  layout.Label1 = At(labelsLeft, buttonsTop, kLabelWidth, kButtonHeight);
  layout.Label2 = At(labelsLeft + kLabelWidth + kMargin, buttonsTop, kLabelWidth, kButtonHeight);
  return layout;
}

TRect FitPicture(int width, int height, float aspect) {
  // Written as a negation so that NaN also becomes 1, like zero and negative values.
  if (!(aspect > 0)) aspect = 1.0f;
  int h = height;
  int w = static_cast<int>(std::lround(h * static_cast<double>(aspect))) & ~1;
  // For 514 x 285 and aspect 2, the width 570 is too large; it becomes 514, the height 257 drops
  // to 256, and top is 14.
  if (w > width) {
    w = width;
    h = static_cast<int>(std::lround(w / static_cast<double>(aspect))) & ~1;
  }
  const int left = (width - w) / 2;
  const int top = (height - h) / 2;
  return TRect{left, top, left + w, top + h};
}
