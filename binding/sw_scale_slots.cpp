/*
 * Defines the SWScale slots and the one table that binding, unbinding and the listing function
 * share.
 */
#include "binding/sw_scale_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(SWSCALE_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> SWScaleEntryPoints() { return kEntryPoints; }

void BindSWScale(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindSWScale() { ClearEntryPoints(kEntryPoints); }
