#pragma once
// Slots of the AVFormat library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
}

#include "binding/av_format_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(AVFORMAT_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> AVFormatEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindAVFormat(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindAVFormat();
