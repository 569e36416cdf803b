/*
 * Holds the SWResample slots and their table, and hands that table to the shared code for binding
 * and clearing.
 */
#include "binding/sw_resample_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(SWRESAMPLE_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> SWResampleEntryPoints() { return kEntryPoints; }

void BindSWResample(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindSWResample() { ClearEntryPoints(kEntryPoints); }
