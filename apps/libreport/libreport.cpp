// Loads the run-time libraries through the suite's loader and prints what it
// found: files, versions, SDL drivers and audio devices.
//
//   libreport [library folder]

#include <dlfcn.h>
#include <link.h>

#include <cstdio>
#include <string>

#include "binding/library_binders.h"
#include "binding/library_loader.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "binding/sound_touch_slots.h"

namespace {

// Gets the path from the dynamic linker's link map for the handle; a null handle, a failed query
// or a missing name gives "?".
std::string LoadedPath(ModuleHandle module) {
  link_map* map = nullptr;
  if (module && dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
    return map->l_name;
  return "?";
}

// The version the library reports about itself, where it has such a call.
std::string RuntimeVersion(const TLibraryItem& item, ModuleHandle module) {
  // Ids after libAVDevice are not asked for a "<name>_version" function. Among them only libMSVCRT
  // has a version to print, through glibc's gnu_get_libc_version; the others give "-".
  if (item.Id > libAVDevice) {
    auto libc = reinterpret_cast<const char* (*)()>(LookupSymbol(module, "gnu_get_libc_version"));
    return item.Id == libMSVCRT && libc ? libc() : "-";
  }
  std::string versionCall = std::string(item.Name) + "_version";
  if (auto call = reinterpret_cast<unsigned (*)()>(LookupSymbol(module, versionCall.c_str()))) {
    // The number packs major, minor and micro as 16, 8 and 8 bits: 0x3C1F66 prints as 60.31.102.
    unsigned v = call();
    return std::to_string(v >> 16) + "." + std::to_string((v >> 8) & 0xFF) + "." +
           std::to_string(v & 0xFF);
  }
  return "-";
}

void PrintList(const char* title, const std::vector<std::string>& items) {
  std::printf("%s (%zu):", title, items.size());
  for (const std::string& item : items) std::printf(" %s", item.c_str());
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  // The folder has to be set before the first load below for that load to use it.
  if (argc > 1) FFLoader().SetLibraryPath(argv[1]);
  TFFLoader& loader = FFLoader();
  // This set is required, so a failure ends the program with 1. The three libraries after it are
  // optional: a failure prints a message and the report goes on.
  if (!loader.LoadLibs(PlayerLibraries)) {
    std::fprintf(stderr, "%s\n", loader.LastErrorMessage().c_str());
    return 1;
  }
  if (!loader.LoadLib(libSoundTouch))
    std::fprintf(stderr, "warning: %s\n", loader.LastErrorMessage().c_str());
  if (!loader.LoadLib(libMFX))
    std::fprintf(stderr, "note: %s\n", loader.LastErrorMessage().c_str());
  if (!loader.LoadLib(libASS))
    std::fprintf(stderr, "warning: %s\n", loader.LastErrorMessage().c_str());

  std::printf("Run-time libraries:\n");
  for (int id = 0; id < kLibraryCount; ++id) {
    auto lib = static_cast<TLibraryId>(id);
    const TLibraryItem& item = loader.Item(lib);
    bool loaded = loader.IsLibLoaded(lib);
    ModuleHandle module = loader.Status(lib).Handle;
    // The strings behind these c_str() pointers are temporaries that live until the whole printf
    // statement ends, so the calls must stay inside it. Version and path are asked for only when
    // the library is loaded.
    std::printf("  %-10s %-24s %-9s %s\n", item.Name, loader.LibraryFileName(lib).c_str(),
                loaded ? RuntimeVersion(item, module).c_str() : "-",
                loaded ? LoadedPath(module).c_str() : "(not loaded)");
  }
  // The slot is called only after a successful load of its library.
  if (loader.IsLibLoaded(libSoundTouch))
    std::printf("SoundTouch version: %s (id %d)\n", slot::soundtouch_getVersionString(),
                SoundTouchVersionId());

  TSDLVersion version = SDLLoader().SDLVersion();
  std::printf("SDL version: %d.%d.%d\n", version.major, version.minor, version.patch);
  PrintList("Audio drivers", SDLLoader().AudioDrivers());
  PrintList("Video drivers", SDLLoader().VideoDrivers());
  std::vector<std::string> renderDrivers;
  for (int i = 0, n = slot::SDL_GetNumRenderDrivers(); i < n; ++i) {
    SDL_RendererInfo info{};
    // A driver whose query fails is left out, so the printed count can be lower than SDL's number
    // of drivers.
    if (slot::SDL_GetRenderDriverInfo(i, &info) == 0) renderDrivers.push_back(info.name);
  }
  PrintList("Render drivers", renderDrivers);
  int reporter = 0;
  // SDL's dummy drivers need neither a screen nor a sound card, so the report also works on a
  // machine without them. The current driver lines below therefore describe this choice, not what
  // a player would pick.
  if (!SDLLoader().InitSDL(&reporter, "dummy", "dummy")) {
    std::fprintf(stderr, "%s\n", SDLLoader().LastError().c_str());
    return 1;
  }
  std::printf("Current audio driver: %s\n", SDLLoader().CurrentAudioDriver().c_str());
  std::printf("Current video driver: %s\n", SDLLoader().CurrentVideoDriver().c_str());
  int index = 1;
  for (const std::string& device : SDLLoader().AudioDevices())
    std::printf("Available audio device #%d: %s\n", index++, device.c_str());
  SDLLoader().ReleasePlayer(nullptr);
  return 0;
}
