/*
 * Reads the arguments once from left to right into the options and stops at the first error,
 * leaving the values already stored in place.
 */
#include "apps/panelplay/panelplay_options.h"

#include <cstdio>

bool ParsePanelPlayOptions(int argc, const char* const* argv, TPanelPlayOptions& options,
                           std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Takes the next argument and moves `i` past it, even if it starts with a dash: "--libs
    // --stats" makes "--stats" the folder.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = "missing value after " + arg;
        return false;
      }
      out = argv[++i];
      return true;
    };
    if (arg == "--autoexit") {
      options.AutoExit = true;
    } else if (arg == "--stats") {
      options.Stats = true;
    } else if (arg == "--audio-driver") {
      if (!value(options.AudioDriver)) return false;
    } else if (arg == "--libs") {
      if (!value(options.Libs)) return false;
    } else if (arg == "--size") {
      std::string size;
      if (!value(size)) return false;
      // Catches trailing text: "640x360" converts two fields and passes, while "640x360p" converts
      // three and is refused.
      char rest = 0;
      if (std::sscanf(size.c_str(), "%dx%d%c", &options.PanelWidth, &options.PanelHeight,
                      &rest) != 2 ||
          options.PanelWidth < 16 || options.PanelHeight < 16) {
        error = "bad size " + size + " (WxH, at least 16x16)";
        return false;
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" does not come here; it counts as a file name.
      error = "unknown option " + arg;
      return false;
    } else if (!options.File.empty()) {
      error = "more than one media file";
      return false;
    } else {
      options.File = arg;
    }
  }
  return true;
}
