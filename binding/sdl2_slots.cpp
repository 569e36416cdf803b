/*
 * Gives the SDL2 slots their storage and passes their table to the shared binding and clearing
 * routines.
 */
#include "binding/sdl2_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(SDL2_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> SDL2EntryPoints() { return kEntryPoints; }

void BindSDL2(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindSDL2() { ClearEntryPoints(kEntryPoints); }
