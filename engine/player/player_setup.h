#pragma once
// The player's library and SDL set-up: loading FFmpeg, SDL2 and SoundTouch,
// setting up the option dictionaries once the libraries are there, and
// attaching the player to SDL (initialising SDL with the player's
// AudioDriver and VideoDriver when it is not up yet). The player's public
// AVLibLoaded, LoadAVLib, SetupSDL and AudioDevices forward here.
//
// Threads: the application's thread (LoadAVLib, AVLibLoaded, AudioDevices)
// and the opener (SetupSDL from OpenMedia). No lock of its own; the library
// loader and the SDL runtime take theirs.
//
// Ownership: nothing; the libraries belong to the process-wide loaders.

#include <string>
#include <vector>

class TFFBasePlayer;

namespace player_setup {

// All player libraries (SDL2 included) are loaded; when they are, the
// player's option dictionaries are set up afresh.
bool AVLibLoaded(TFFBasePlayer& player);
// Loads the player libraries from `path` (and SoundTouch, optional); logs
// the available SDL drivers. False with LastErrorMessage on failure.
bool LoadAVLib(TFFBasePlayer& player, const std::string& path);
// Attaches the player to SDL when it is up, else initialises SDL with the
// player's AudioDriver and VideoDriver. False with LastErrorMessage on
// failure.
bool SetupSDL(TFFBasePlayer& player);
// The names of SDL's audio output devices.
std::vector<std::string> AudioDevices();

}  // namespace player_setup
