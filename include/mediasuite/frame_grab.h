#pragma once
/// @file
/// Pictures of a media file without playing it: TFrameGrabber and
/// GrabFrame give the picture at a time as an RGB bitmap (an exact seek of
/// a paused bitmap player, no window and no sound device); SaveBitmapImage
/// writes a bitmap as PNG or JPEG with the codec library's own encoders.
///
/// Threads: a grabber is used from one thread, normally the main thread,
/// whose waits serve the suite's main-thread calls (platform/main_thread.h);
/// SaveBitmapImage runs on any thread.

#include "bitmapout/frame_grabber.h"
#include "ffhelpers/image_writer.h"
#include "platform/bitmap.h"
