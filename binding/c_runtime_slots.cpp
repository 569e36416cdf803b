/*
 * Binds the C runtime slots by name from module, using a row's replacement, if it has one, when
 * lookup fails.
 */
#include "binding/c_runtime_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(CRUNTIME_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> CRuntimeEntryPoints() { return kEntryPoints; }

void BindCRuntime(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindCRuntime() { ClearEntryPoints(kEntryPoints); }
