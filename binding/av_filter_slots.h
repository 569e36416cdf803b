#pragma once
// Slots of the AVFilter library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
}

#include "binding/av_filter_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(AVFILTER_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> AVFilterEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindAVFilter(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindAVFilter();
