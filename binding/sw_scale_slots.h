#pragma once
// Slots of the SWScale library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libswscale/swscale.h>
}

#include "binding/sw_scale_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(SWSCALE_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> SWScaleEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindSWScale(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindSWScale();
