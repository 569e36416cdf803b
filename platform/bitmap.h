#pragma once
// TBitmap and its pixel formats are public (mediasuite/bitmap.h).
#include "mediasuite/bitmap.h"
