#pragma once
// Bind and unbind procedures of the libraries that do more than fill their
// slots: the after-binding actions and the unbind steps that must run while
// the slots are still filled.

#include <atomic>
#include <cstdint>
#include <string>

#include "binding/entry_point.h"

void BindAVCodecLibrary(const std::string& libFileName, ModuleHandle module);
void UnbindAVCodecLibrary();
void BindAVFormatLibrary(const std::string& libFileName, ModuleHandle module);
void UnbindAVFormatLibrary();
void BindAVFilterLibrary(const std::string& libFileName, ModuleHandle module);
void BindAVDeviceLibrary(const std::string& libFileName, ModuleHandle module);
void BindSDL2Library(const std::string& libFileName, ModuleHandle module);
void UnbindSDL2Library();
void BindSoundTouchLibrary(const std::string& libFileName, ModuleHandle module);
void UnbindSoundTouchLibrary();

// soundtouch_getVersionId() of the bound SoundTouch, 0 while unbound.
int32_t SoundTouchVersionId();
