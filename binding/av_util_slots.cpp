/*
 * Fills and clears the avutil slots, which avcodec replacements also call (av_malloc, av_log), so
 * those need this table bound.
 */
#include "binding/av_util_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(AVUTIL_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AVUtilEntryPoints() { return kEntryPoints; }

void BindAVUtil(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAVUtil() { ClearEntryPoints(kEntryPoints); }
