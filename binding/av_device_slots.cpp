/*
 * Binds and clears the avdevice slots by table; with a null module, a required row without a
 * replacement raises BindError.
 */
#include "binding/av_device_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(AVDEVICE_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AVDeviceEntryPoints() { return kEntryPoints; }

void BindAVDevice(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAVDevice() { ClearEntryPoints(kEntryPoints); }
