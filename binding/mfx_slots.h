#pragma once
// Slots of the MFX library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

#include "binding/mfx_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(MFX_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> MFXEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindMFX(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindMFX();
