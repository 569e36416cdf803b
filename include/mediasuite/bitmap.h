#pragma once
// TBitmap, the picture the players' events and GetCurrentFrame hand over,
// with its canvas, and the rectangle and colour types that go with it.

#include "platform/bitmap.h"
