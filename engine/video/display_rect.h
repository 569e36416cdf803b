#pragma once
// Display geometry: where a picture goes inside a screen area, the default
// display size derived from a picture, and the way back from screen pixels
// to picture pixels. Pure functions of their arguments; any thread.

#include "platform/bitmap.h"

extern "C" {
#include <libavutil/rational.h>
}

// Where a picture of picWidth x picHeight goes inside a screen area,
// keeping its aspect (single precision) unless forcedAspect > 0.
void CalculateDisplayRect(TRect& rect, int screenLeft, int screenTop, float forcedAspect,
                          AVRational sampleAspectRatio, int picWidth, int picHeight,
                          int screenHeight, int screenWidth);

// The default display size of a width x height picture: its aspect-correct
// size at its own height, both even.
void DefaultDisplaySize(int width, int height, AVRational sampleAspectRatio, int& displayWidth,
                        int& displayHeight);

// A rectangle of the output area (any corner order) to picture pixels of a
// picWidth x picHeight picture drawn at `display`: clipped to `display`,
// made relative to it and scaled (integer division) to the picture.
TRect ScreenRectToPictureRect(const TRect& display, const TRect& screenRect, int picWidth,
                              int picHeight);
