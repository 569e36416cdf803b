#pragma once
// The process's shared SDL state: version, drivers, devices and the players
// that use SDL. SDL is initialised for the first player that asks and quit
// when the last one lets go.
//
// Threads: InitSDL/AttachPlayer/ReleasePlayer/Shutdown may be called from any
// thread; they change Users, the current drivers and the device list under
// Lock (a re-entrant mutex). RefreshDrivers takes no lock: it runs while SDL2
// is bound or unbound, on the loader's (main) thread. The audio pipeline takes
// Lock/Unlock around opening a device so two players never open at once.
// Readers of the lists get copies taken under the lock.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>
#include "platform/locks.h"

struct TSDLVersion {
  uint8_t major = 0, minor = 0, patch = 0;
};

class TSDLLoader {
 public:
  using Player = const void*;

  bool InitSDL(Player player, const std::string& audioDriver, const std::string& videoDriver);
  bool AttachPlayer(Player player);
  // nullptr releases every player.
  void ReleasePlayer(Player player);
  void Shutdown();
  void RefreshDrivers();
  // The runtime's lock, for a caller that must keep SDL's state still
  // across several calls (re-entrant).
  TCriticalSection& RuntimeLock() SUITE_RETURN_CAPABILITY(lock_) { return lock_; }

  TSDLVersion SDLVersion() const;
  std::vector<std::string> AudioDrivers() const;
  std::vector<std::string> VideoDrivers() const;
  std::vector<std::string> AudioDevices() const;
  std::string CurrentAudioDriver() const;
  std::string CurrentVideoDriver() const;
  std::string LastError() const;
  bool Initialized() const;

 private:
  void Quit_Locked() SUITE_REQUIRES(lock_);

  mutable TCriticalSection lock_;
  TSDLVersion version_ SUITE_GUARDED_BY(lock_);
  std::vector<std::string> audioDrivers_ SUITE_GUARDED_BY(lock_);
  std::vector<std::string> videoDrivers_ SUITE_GUARDED_BY(lock_);
  std::vector<std::string> audioDevices_ SUITE_GUARDED_BY(lock_);
  std::string currentAudioDriver_ SUITE_GUARDED_BY(lock_);
  std::string currentVideoDriver_ SUITE_GUARDED_BY(lock_);
  std::string lastError_ SUITE_GUARDED_BY(lock_);
  std::vector<Player> users_ SUITE_GUARDED_BY(lock_);
};

// The process's SDL loader, created on first use.
TSDLLoader& SDLLoader();
// Whether the SDL loader has been created.
bool SDLLoaderExists();
// Frees the SDL loader at process end.
void FreeSDLLoader();
