/*
 * Defines the SoundTouch slots, null until bound, and the table by which they are bound and
 * cleared.
 */
#include "binding/sound_touch_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(SOUNDTOUCH_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> SoundTouchEntryPoints() { return kEntryPoints; }

void BindSoundTouch(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindSoundTouch() { ClearEntryPoints(kEntryPoints); }
