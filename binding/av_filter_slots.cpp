/*
 * Hands the avfilter table to the shared binder and clearer; libFileName only labels errors, since
 * symbols come from module.
 */
#include "binding/av_filter_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(AVFILTER_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AVFilterEntryPoints() { return kEntryPoints; }

void BindAVFilter(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAVFilter() { ClearEntryPoints(kEntryPoints); }
