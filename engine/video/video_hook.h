#pragma once
// The video hook both output back ends offer: the picture as an RGB bitmap,
// which the application may draw on before the picture is queued.
//
// Threads: raised on the video decoder thread.

#include <cstdint>
#include <functional>

#include "mediasuite/player.h"  // TVideoHookEvent
#include "platform/bitmap.h"

struct TVideoState;

// Raises hook(player, bitmap, pts of `seconds` from the media start of `is`
// (nil: 0), update) with the bitmap's canvas locked. `is` is the video state
// being decoded (TBackEndHost::DecodingVideoState). Returns update as the
// handler left it (true when it did not touch it); false when the handler
// threw, which is logged as "Error occurs OnVideoHook: " and its message.
bool RaiseVideoHook(TFFBasePlayer* player, const TVideoState* is,
                    const std::function<TVideoHookEvent>& hook, TBitmap& bitmap, double seconds);
