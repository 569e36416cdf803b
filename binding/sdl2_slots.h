#pragma once
// Slots of the SDL2 library's entry points (see binding/entry_point.h).

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <SDL2/SDL.h>

#include "binding/sdl2_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(SDL2_ENTRY_POINTS)
#pragma GCC diagnostic pop

// The binding table, in binding order.
std::span<const EntryPoint> SDL2EntryPoints();
// Fills every slot and runs the after-binding action; raises BindError.
void BindSDL2(const std::string& libFileName, ModuleHandle module);
// Empties every slot (after the unbind action, if any).
void UnbindSDL2();
