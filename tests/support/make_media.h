#pragma once
// Test media made with the ffmpeg command-line tool, shared by every test
// program and the benchmarks.
//
// A file is made once per build folder and appears under its final name
// only when complete (written under a per-process name, then renamed), so
// concurrent test processes may share it.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// <dir>/<name>, made once by `ffmpeg <ffmpegArgs> <path>`; "" when ffmpeg
// failed.
inline std::string MakeMediaIn(const std::string& dir, const std::string& name,
                               const std::string& ffmpegArgs) {
  namespace fs = std::filesystem;
  const fs::path path = fs::path(dir) / name;
  if (fs::exists(path)) return path.string();
  fs::create_directories(dir);
  const fs::path part = fs::path(dir) / ("part" + std::to_string(::getpid()) + "-" + name);
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + ffmpegArgs +
                              " '" + part.string() + "'";
  if (std::system(command.c_str()) != 0) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return "";
  }
  fs::rename(part, path);
  return path.string();
}

#ifdef TEST_BINARY_DIR
// TEST_BINARY_DIR/util_media/<name> (see MakeMediaIn).
inline std::string MakeMedia(const std::string& name, const std::string& ffmpegArgs) {
  return MakeMediaIn(std::string(TEST_BINARY_DIR) + "/util_media", name, ffmpegArgs);
}
#endif
