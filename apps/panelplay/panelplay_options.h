#pragma once
// panelplay's command line:
//   panelplay [--autoexit] [--audio-driver NAME] [--libs FOLDER]
//             [--size WxH] [--stats] [file]
// file: served through the memory-access path instead of sample.flv and
// opened at start; --autoexit: quit at the end of the media instead of
// resting paused at its start; --libs: the libraries' folder instead of
// "LibAV" beside the program; --size: the video panel's size in pixels;
// --stats: print the playback's and the level meters' figures at the end.

#include <string>

struct TPanelPlayOptions {
  bool AutoExit = false;
  bool Stats = false;
  std::string AudioDriver;
  std::string Libs;
  std::string File;
  int PanelWidth = 0;   // 0: the window's own layout
  int PanelHeight = 0;
};

inline constexpr const char* kPanelPlayUsage =
    "usage: panelplay [--autoexit] [--audio-driver NAME] [--libs FOLDER] [--size WxH] "
    "[--stats] [file]";

// False (with `error` set) for an unknown option, a missing value or a bad
// size.
bool ParsePanelPlayOptions(int argc, const char* const* argv, TPanelPlayOptions& options,
                           std::string& error);
