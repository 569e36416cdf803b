#pragma once
// Slots of the SWResample library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libswresample/swresample.h>
}

#include "binding/sw_resample_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(SWRESAMPLE_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> SWResampleEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindSWResample(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindSWResample();
