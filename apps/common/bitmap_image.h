#pragma once
// A QImage over a TBitmap's own rows: no pixels are copied, so a program can
// draw a bitmap the player hands over (OnDisplayVideo, OnDisplayAudio) with
// QPainter at no extra cost.
//
// Threads and lifetime: the view reads the bitmap's memory directly; use it
// (and any QImage copied from it) only while the bitmap keeps its size and
// format and stays alive, normally inside the event handler that received
// the bitmap. The view is read-only: painting on it would detach a copy.

#include <QImage>

#include "mediasuite/bitmap.h"

// The bitmap's rows as a QImage of the matching format: 32 bits as ARGB32
// (alpha defined) or RGB32, 24 bits BGR888, 16 bits RGB16, 15 bits RGB555,
// 8 bits (blue 2, green 3, red 3 bits) indexed through a fixed colour table.
// A null image for an empty bitmap.
QImage BitmapImageView(const TBitmap& bitmap);
