#pragma once
// Slots of the AVDevice library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
extern "C" {
#include <libavdevice/avdevice.h>
}

#include "binding/av_device_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(AVDEVICE_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> AVDeviceEntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindAVDevice(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindAVDevice();
