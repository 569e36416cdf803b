/*
 * Tracks which players use SDL and starts or quits the library as that list fills and empties.
 * RefreshDrivers reads the version and driver names through the bound slots; InitSDL checks a
 * requested driver against those names, initialises SDL for the first player and merely adds later
 * ones. ReleasePlayer takes a player off the list and quits SDL once none is left. These methods
 * call each other while holding the one re-entrant lock, and the getters return copies.
 */
#include "binding/sdl_runtime.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "binding/sdl2_slots.h"
#include "platform/lock.h"
#include "platform/text.h"

namespace {

TSDLLoader* g_sdlLoader = nullptr;

bool ListContains(const std::vector<std::string>& list, const std::string& name) {
  return std::any_of(list.begin(), list.end(),
                     [&](const std::string& item) { return SameTextAscii(item, name); });
}

// SDL's name functions may return null, from which a std::string must not be built.
std::string Text(const char* text) { return text ? text : ""; }

// Sets or removes one driver variable; false when the name is not offered.
bool ApplyDriver(const std::vector<std::string>& offered, const std::string& name,
                 const char* variable) {
  // An empty name means no preference: without the variable, SDL chooses the driver itself.
  if (name.empty()) {
    ::unsetenv(variable);
    return true;
  }
  if (!ListContains(offered, name)) return false;
  ::setenv(variable, name.c_str(), 1);
  return true;
}

}  // namespace

TSDLLoader& SDLLoader() {
  if (!g_sdlLoader) g_sdlLoader = new TSDLLoader;
  return *g_sdlLoader;
}

bool SDLLoaderExists() { return g_sdlLoader != nullptr; }

// Deleting the loader does not quit SDL; Shutdown does that. A later SDLLoader call creates a new
// object, so references taken earlier must not be used again.
void FreeSDLLoader() {
  delete g_sdlLoader;
  g_sdlLoader = nullptr;
}

void TSDLLoader::RefreshDrivers() {
  TLockGuard guard(lock_);
  currentAudioDriver_.clear();
  currentVideoDriver_.clear();
  audioDevices_.clear();
  version_ = {};
  // With SDL2 unbound the slots are null, so the version stays 0.0.0 and both driver lists stay
  // empty.
  if (slot::SDL_GetVersion) {
    SDL_version v{};
    slot::SDL_GetVersion(&v);
    version_ = {v.major, v.minor, v.patch};
  }
  audioDrivers_.clear();
  if (slot::SDL_GetNumAudioDrivers && slot::SDL_GetAudioDriver) {
    for (int i = 0, n = slot::SDL_GetNumAudioDrivers(); i < n; ++i)
      audioDrivers_.push_back(Text(slot::SDL_GetAudioDriver(i)));
  }
  videoDrivers_.clear();
  if (slot::SDL_GetNumVideoDrivers && slot::SDL_GetVideoDriver) {
    for (int i = 0, n = slot::SDL_GetNumVideoDrivers(); i < n; ++i)
      videoDrivers_.push_back(Text(slot::SDL_GetVideoDriver(i)));
  }
}

bool TSDLLoader::InitSDL(Player player, const std::string& audioDriver,
                         const std::string& videoDriver) {
  TLockGuard guard(lock_);
  if (!slot::SDL_Init) {
    lastError_ = "SDL2 not loaded.";
    return false;
  }
  // When SDL already runs, the driver names are ignored and the first player's drivers stay in
  // force. AttachPlayer locks again, which needs a re-entrant lock.
  if (AttachPlayer(player)) return true;

  // SDL_Init reads these variables, so they are set before it. While RefreshDrivers has filled no
  // list, every non-empty name is refused.
  if (!ApplyDriver(audioDrivers_, audioDriver, "SDL_AUDIODRIVER")) {
    lastError_ = "Audio driver \"" + audioDriver + "\" not available";
    return false;
  }
  if (!ApplyDriver(videoDrivers_, videoDriver, "SDL_VIDEODRIVER")) {
    lastError_ = "Video driver \"" + videoDriver + "\" not available";
    return false;
  }
  slot::SDL_SetHint("SDL_WINDOWS_DISABLE_THREAD_NAMING", "1");
  // SDL would turn SIGINT and SIGTERM into an SDL_QUIT delivered by the next
  // event pump; the suite pumps only for its own pop-up windows, so the
  // signals keep their normal meaning for the process.
  slot::SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (slot::SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) == 0) {
    users_.push_back(player);
    slot::SDL_EventState(SDL_MOUSEMOTION, SDL_IGNORE);
    slot::SDL_EventState(SDL_SYSWMEVENT, SDL_IGNORE);
    slot::SDL_EventState(SDL_USEREVENT, SDL_IGNORE);
    currentAudioDriver_ = Text(slot::SDL_GetCurrentAudioDriver());
    currentVideoDriver_ = Text(slot::SDL_GetCurrentVideoDriver());
    audioDevices_.clear();
    // SDL may answer -1 when it cannot list the playback devices; the loop then adds none.
    for (int i = 0, n = slot::SDL_GetNumAudioDevices(0); i < n; ++i)
      audioDevices_.push_back(Text(slot::SDL_GetAudioDeviceName(i, 0)));
    return true;
  }
  // The error text is copied first, because ReleasePlayer finds no users left and calls SDL_Quit,
  // clearing up a partial start.
  lastError_ = "Could not initialize SDL2: " + Text(slot::SDL_GetError());
  ReleasePlayer(player);
  return false;
}

bool TSDLLoader::AttachPlayer(Player player) {
  TLockGuard guard(lock_);
  // Never starts SDL itself: false tells InitSDL that it has to.
  if (users_.empty()) return false;
  if (std::find(users_.begin(), users_.end(), player) == users_.end()) users_.push_back(player);
  return true;
}

void TSDLLoader::ReleasePlayer(Player player) {
  TLockGuard guard(lock_);
  if (player)
    users_.erase(std::remove(users_.begin(), users_.end(), player), users_.end());
  else
    users_.clear();
  // With users A and B, releasing A leaves SDL running and releasing B quits it. The test is on
  // the list alone, so releasing an unknown player while the list is empty also reaches SDL_Quit.
  if (users_.empty()) Quit_Locked();
}

void TSDLLoader::Shutdown() {
  TLockGuard guard(lock_);
  Quit_Locked();
}

void TSDLLoader::Quit_Locked() {
  users_.clear();
  currentAudioDriver_.clear();
  currentVideoDriver_.clear();
  audioDevices_.clear();
  if (slot::SDL_Quit) slot::SDL_Quit();
}

TSDLVersion TSDLLoader::SDLVersion() const {
  TLockGuard guard(lock_);
  return version_;
}
std::vector<std::string> TSDLLoader::AudioDrivers() const {
  TLockGuard guard(lock_);
  return audioDrivers_;
}
std::vector<std::string> TSDLLoader::VideoDrivers() const {
  TLockGuard guard(lock_);
  return videoDrivers_;
}
std::vector<std::string> TSDLLoader::AudioDevices() const {
  TLockGuard guard(lock_);
  return audioDevices_;
}
std::string TSDLLoader::CurrentAudioDriver() const {
  TLockGuard guard(lock_);
  return currentAudioDriver_;
}
std::string TSDLLoader::CurrentVideoDriver() const {
  TLockGuard guard(lock_);
  return currentVideoDriver_;
}
std::string TSDLLoader::LastError() const {
  TLockGuard guard(lock_);
  return lastError_;
}
bool TSDLLoader::Initialized() const {
  TLockGuard guard(lock_);
  return !users_.empty();
}
