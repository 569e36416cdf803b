#include "engine/player/player_setup.h"

#include <cstdio>
#include <string>

#include <SDL2/SDL_render.h>

#include "binding/library_id.h"
#include "binding/library_loader.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "engine/player/player_engine.h"
#include "logging/logger.h"

namespace {

template <class... Args>
std::string Printf(const char* format, Args... args) {
  // Text beyond 511 characters is cut off, and the result is still terminated. The arguments go
  // through C varargs, so strings must be passed as c_str().
  char text[512];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

}  // namespace

namespace player_setup {

bool AVLibLoaded(TFFBasePlayer& player) {
  if (!FFLoader().LibsLoaded(PlayerLibraries)) return false;
  EngineOf(player).Options().InitOptions();
  return true;
}

bool LoadAVLib(TFFBasePlayer& player, const std::string& path) {
  if (AVLibLoaded(player)) {
    // Loaded by someone else: libass may still be missing (a text stream's
    // open then says so).
    if (!FFLoader().IsLibLoaded(libASS)) FFLoader().LoadLib(libASS);
    return true;
  }
  FFLoader().SetLibraryPath(path);
  if (!FFLoader().LoadLibs(PlayerLibraries)) {
    EngineOf(player).LogError(FFLoader().LastErrorMessage(), true);
    return false;
  }
  EngineOf(player).Options().InitOptions();
  // SoundTouch is optional: without it speed changes alter the pitch.
  if (!FFLoader().LoadLib(libSoundTouch))
    GetLogger()->Log(&player, llWarning, FFLoader().LastErrorMessage());
  // libass is optional: without it text subtitles are not drawn.
  if (!FFLoader().LoadLib(libASS))
    GetLogger()->Log(&player, llWarning,
                     FFLoader().LastErrorMessage() + "; text subtitles are not drawn");

  TFFLogger* logger = GetLogger();
  const std::vector<std::string> audioDrivers = SDLLoader().AudioDrivers();
  for (size_t i = 0; i < audioDrivers.size(); ++i)
    logger->Log(&player, llInfo,
                Printf("Available audio driver #%d: %s", int(i + 1), audioDrivers[i].c_str()));
  if (EngineOf(player).Output().UsesSDLVideo()) {
    const std::vector<std::string> videoDrivers = SDLLoader().VideoDrivers();
    for (size_t i = 0; i < videoDrivers.size(); ++i)
      logger->Log(&player, llInfo,
                  Printf("Available video driver #%d: %s", int(i + 1), videoDrivers[i].c_str()));
    const int renderDrivers = slot::SDL_GetNumRenderDrivers();
    for (int i = 0; i < renderDrivers; ++i) {
      SDL_RendererInfo info{};
      if (slot::SDL_GetRenderDriverInfo(i, &info) != 0) continue;
      logger->Log(&player, llInfo,
                  Printf("Available render driver #%d: %s, flags: %d, formats num: %d, formats: "
                         "%d, width: %d, heigth: %d",
                         i + 1, info.name ? info.name : "", int(info.flags),
                         int(info.num_texture_formats), int(info.texture_formats[0]),
                         info.max_texture_width, info.max_texture_height));
    }
  }
  return true;
}

bool SetupSDL(TFFBasePlayer& player) {
  if (!SDLLoader().AttachPlayer(&player)) {
    if (!SDLLoader().InitSDL(&player, player.AudioDriver(), player.VideoDriver())) {
      EngineOf(player).LogError(SDLLoader().LastError(), true);
      return false;
    }
  }
  TFFLogger* logger = GetLogger();
  if (EngineOf(player).Output().UsesSDLVideo())
    logger->Log(&player, llInfo,
                Printf("Current video driver: %s", SDLLoader().CurrentVideoDriver().c_str()));
  logger->Log(&player, llInfo,
              Printf("Current audio driver: %s", SDLLoader().CurrentAudioDriver().c_str()));
  const std::vector<std::string> devices = SDLLoader().AudioDevices();
  for (size_t i = 0; i < devices.size(); ++i)
    logger->Log(&player, llInfo,
                Printf("Available audio device #%d: %s", int(i + 1), devices[i].c_str()));
  return true;
}

std::vector<std::string> AudioDevices() { return SDLLoader().AudioDevices(); }

}  // namespace player_setup
