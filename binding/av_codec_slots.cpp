/*
 * Fills and clears the avcodec slots from one table; a BindError partway leaves the slots of
 * earlier rows filled.
 */
#include "binding/av_codec_slots.h"

#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

DEFINE_SLOTS(AVCODEC_ENTRY_POINTS, kEntryPoints)

std::span<const EntryPoint> AVCodecEntryPoints() { return kEntryPoints; }

void BindAVCodec(const std::string& libFileName, ModuleHandle module) {
  BindEntryPoints(libFileName, module, kEntryPoints);
}

void UnbindAVCodec() { ClearEntryPoints(kEntryPoints); }
