/*
 * Creates the MFX slots and one private binding table, which the bind, unbind and listing
 * functions all work from.
 */
#include "binding/mfx_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(MFX_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> MFXEntryPoints() { return kEntryPoints; }

void BindMFX(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindMFX() { ClearEntryPoints(kEntryPoints); }
