/*
 * Wraps the plain slot binders of six libraries with the set-up and tear-down calls that go
 * through those same slots. Binding therefore comes first and the start-up call second, while
 * calls that end a library's work run before its slots are emptied.
 */
#include "binding/library_binders.h"

#include "binding/av_codec_slots.h"
#include "binding/av_device_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_format_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "binding/sound_touch_slots.h"

namespace {
std::atomic<int32_t> g_soundTouchVersionId{0};
}

// Relaxed order is enough because the number stands alone and no other data is published with it.
int32_t SoundTouchVersionId() { return g_soundTouchVersionId.load(std::memory_order_relaxed); }

void BindAVCodecLibrary(const std::string& libFileName, ModuleHandle module) {
  BindAVCodec(libFileName, module);
  slot::avcodec_register_all();
}

void UnbindAVCodecLibrary() { UnbindAVCodec(); }

void BindAVFormatLibrary(const std::string& libFileName, ModuleHandle module) {
  BindAVFormat(libFileName, module);
  slot::av_register_all();
  slot::avformat_network_init();
}

void UnbindAVFormatLibrary() {
  // The loader also unbinds after a bind that threw, when this slot may still be empty.
  if (slot::avformat_network_deinit) slot::avformat_network_deinit();
  UnbindAVFormat();
}

void BindAVFilterLibrary(const std::string& libFileName, ModuleHandle module) {
  BindAVFilter(libFileName, module);
  slot::avfilter_register_all();
}

void BindAVDeviceLibrary(const std::string& libFileName, ModuleHandle module) {
  BindAVDevice(libFileName, module);
  slot::avdevice_register_all();
}

void BindSDL2Library(const std::string& libFileName, ModuleHandle module) {
  BindSDL2(libFileName, module);
  SDLLoader().RefreshDrivers();
}

void UnbindSDL2Library() {
  if (SDLLoaderExists()) SDLLoader().Shutdown();
  UnbindSDL2();
  if (SDLLoaderExists()) SDLLoader().RefreshDrivers();
}

void BindSoundTouchLibrary(const std::string& libFileName, ModuleHandle module) {
  BindSoundTouch(libFileName, module);
  // Kept here so that readers need no call through the slot.
  g_soundTouchVersionId.store(static_cast<int32_t>(slot::soundtouch_getVersionId()));
}

void UnbindSoundTouchLibrary() {
  g_soundTouchVersionId.store(0);
  UnbindSoundTouch();
}
