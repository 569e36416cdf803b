/*
 * Binds and clears libass's slots through one shared table, so both operations cover the same
 * rows.
 */
#include "binding/ass_slots.h"

DEFINE_SLOTS(ASS_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AssEntryPoints() { return kEntryPoints; }

void BindAss(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAss() { ClearEntryPoints(kEntryPoints); }
