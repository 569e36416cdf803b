#pragma once
// Checks of screenshots against the colour clips: whether a picture of one
// known colour fills a rectangle of a window, with the background around it.
// Free of Qt, for the window tests that use plain Xlib.

#include <string>

#include "tests/support/test_clips.h"
#include "tests/support/x_screen.h"
#include "platform/bitmap.h"

inline bool SameRect(const TRect& a, const TRect& b) {
  return a.Left == b.Left && a.Top == b.Top && a.Right == b.Right && a.Bottom == b.Bottom;
}

inline std::string Describe(const TRect& r) {
  return "(" + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," +
         std::to_string(r.Right) + "," + std::to_string(r.Bottom) + ")";
}

// Colour index `colour` just inside each edge of r and the background just
// outside (where the window has room).
inline bool PictureFills(const TShot& shot, const TRect& r, int colour) {
  const int midX = (r.Left + r.Right) / 2, midY = (r.Top + r.Bottom) / 2;
  const bool inside = ColourIndex(shot.At(r.Left + 2, midY)) == colour &&
                      ColourIndex(shot.At(r.Right - 3, midY)) == colour &&
                      ColourIndex(shot.At(midX, r.Top + 2)) == colour &&
                      ColourIndex(shot.At(midX, r.Bottom - 3)) == colour;
  auto outside = [&](int x, int y) {
    return x < 0 || y < 0 || x >= shot.Width() || y >= shot.Height() ||
           ColourIndex(shot.At(x, y)) == -1;
  };
  return inside && outside(r.Left - 2, midY) && outside(r.Right + 1, midY) &&
         outside(midX, r.Top - 2) && outside(midX, r.Bottom + 1);
}

// The colour index shown inside r when the picture fills r (as
// PictureFills), else -3.
inline int PictureColourIn(const TShot& shot, const TRect& r) {
  const int colour = ColourIndex(shot.At((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  return colour >= 0 && PictureFills(shot, r, colour) ? colour : -3;
}
