#pragma once
// Slots of the AVCodec library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/avfft.h>
#include <libavcodec/bsf.h>
}

#include "binding/av_codec_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(AVCODEC_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> AVCodecEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindAVCodec(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindAVCodec();
