#pragma once
// TFrameGrabber and GrabFrame are public (mediasuite/frame_grab.h).
#include "mediasuite/frame_grab.h"
