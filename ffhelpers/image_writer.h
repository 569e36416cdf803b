#pragma once
// SaveBitmapImage is public (mediasuite/frame_grab.h).
#include "mediasuite/frame_grab.h"
