/*
 * Fits a picture into an area by trying the full height first, falling back to the full width when
 * that is too wide, and centring the result. DefaultDisplaySize reuses this fit with the picture's
 * own height as the area. ScreenRectToPictureRect goes the other way, from a selection on screen
 * back to picture pixels.
 */
#include "engine/video/display_rect.h"

#include <algorithm>
#include <cmath>

// The aspect ratio is kept in single precision on purpose: the rounding of
// its 32-bit value decides a pixel row in common cases (a 1920 x 1080
// picture in a 640 x 480 area is 358 rows high, not 360).

void CalculateDisplayRect(TRect& rect, int screenLeft, int screenTop, float forcedAspect,
                          AVRational sampleAspectRatio, int picWidth, int picHeight,
                          int screenHeight, int screenWidth) {
  float aspect;
  if (forcedAspect > 0) {
    aspect = forcedAspect;
  } else {
    aspect = sampleAspectRatio.num == 0 || sampleAspectRatio.den == 0
                 ? 0.0f
                 : static_cast<float>(sampleAspectRatio.num) /
                       static_cast<float>(sampleAspectRatio.den);
    // An unknown or negative sample ratio counts as square pixels.
    if (aspect <= 0) aspect = 1.0f;
    if (picHeight > 0) aspect *= static_cast<float>(picWidth) / static_cast<float>(picHeight);
  }

  int height = screenHeight;
  // Clearing the lowest bit rounds down to even. For 1920 x 1080 in 640 x 480, 853 becomes 852,
  // which exceeds 640; 640 / aspect then lands just under 360, floors to 359 and ends as 358.
  int width = static_cast<int>(std::floor(static_cast<double>(height) * aspect)) & ~1;
  if (width > screenWidth) {
    width = screenWidth;
    height = static_cast<int>(std::floor(static_cast<double>(width) / aspect)) & ~1;
  }
  const int x = screenLeft + (screenWidth - width) / 2;
  const int y = screenTop + (screenHeight - height) / 2;
  // Raised only after centring, so a size that rounded to 0 still gives a rectangle one pixel wide
  // or high.
  width = std::max(width, 1);
  height = std::max(height, 1);
  rect.Left = x;
  rect.Top = y;
  rect.Right = x + width;
  rect.Bottom = y + height;
}

void DefaultDisplaySize(int width, int height, AVRational sampleAspectRatio, int& displayWidth,
                        int& displayHeight) {
  TRect rect;
  CalculateDisplayRect(rect, 0, 0, 0.0f, sampleAspectRatio, width, height, height, 32767);
  displayWidth = (rect.Right - rect.Left) & ~1;
  displayHeight = (rect.Bottom - rect.Top) & ~1;
}

TRect ScreenRectToPictureRect(const TRect& display, const TRect& screenRect, int picWidth,
                              int picHeight) {
  TRect o = screenRect;
  if (o.Left > o.Right) std::swap(o.Left, o.Right);
  if (o.Top > o.Bottom) std::swap(o.Top, o.Bottom);
  const TRect& d = display;
  o.Left = std::max(o.Left, d.Left) - d.Left;
  o.Right = std::min(o.Right, d.Right) - d.Left;
  o.Top = std::max(o.Top, d.Top) - d.Top;
  o.Bottom = std::min(o.Bottom, d.Bottom) - d.Top;
  if (d.Left < d.Right && picWidth > 0) {
    // Multiplying before dividing keeps the fraction. With a display from 100 to 740 and a 1920
    // wide picture, a right edge at 420 becomes 320, then 960.
    o.Left = o.Left * picWidth / (d.Right - d.Left);
    o.Right = o.Right * picWidth / (d.Right - d.Left);
  }
  if (d.Top < d.Bottom && picHeight > 0) {
    o.Top = o.Top * picHeight / (d.Bottom - d.Top);
    o.Bottom = o.Bottom * picHeight / (d.Bottom - d.Top);
  }
  return o;
}
