/*
 * Resolves the avformat table against an already opened module; unbinding only nulls the slots and
 * does not close that module.
 */
#include "binding/av_format_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(AVFORMAT_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AVFormatEntryPoints() { return kEntryPoints; }

void BindAVFormat(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAVFormat() { ClearEntryPoints(kEntryPoints); }
