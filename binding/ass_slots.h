#pragma once
// Slots of libass's entry points (see binding/entry_point.h). The library is
// optional: without it text subtitles are not drawn.

#include <ass/ass.h>

#include "binding/ass_entry_points.inc"
#include "binding/slot_macros.h"

DECLARE_SLOTS(ASS_ENTRY_POINTS)

// The binding table, in binding order.
std::span<const EntryPoint> AssEntryPoints();
// Fills every slot; raises BindError.
void BindAss(const std::string& libFileName, ModuleHandle module);
// Empties every slot.
void UnbindAss();
