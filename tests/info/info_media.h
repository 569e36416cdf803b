#pragma once
// Media for the media-information tests, made with the ffmpeg command-line
// tool, and a fixture that loads the libraries and opens inputs.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "binding/av_format_slots.h"
#include "binding/library_loader.h"

// TEST_BINARY_DIR/info_media/<name>, made once by `ffmpeg <args> <path>`;
// "" when ffmpeg failed. The file appears under its final name only when it
// is complete, so test processes running side by side may share it.
inline std::string MakeInfoMedia(const std::string& name, const std::string& ffmpegArgs) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TEST_BINARY_DIR) / "info_media";
  const fs::path path = dir / name;
  if (fs::exists(path)) return path.string();
  fs::create_directories(dir);
  const fs::path part = dir / ("part" + std::to_string(::getpid()) + "-" + name);
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y " + ffmpegArgs +
                              " '" + part.string() + "'";
  if (std::system(command.c_str()) != 0) return "";
  fs::rename(part, path);
  return path.string();
}

// Writes `text` to TEST_BINARY_DIR/info_media/<name> and returns the path.
inline std::string WriteInfoText(const std::string& name, const std::string& text) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TEST_BINARY_DIR) / "info_media";
  fs::create_directories(dir);
  const fs::path path = dir / name;
  std::ofstream(path, std::ios::binary) << text;
  return path.string();
}

// Audio 0 (440 Hz, default and forced), video 1 (25 fps testsrc), audio 2
// (880 Hz), subtitle 3, one second each; container title "Chaptered", a
// comment with a line feed, a carriage return and a final line feed, and two
// chapters "Intro" (0 to 0.5 s) and "Outro" (0.5 to 1 s).
inline std::string StreamsMkv() {
  const std::string meta = WriteInfoText("chapters.txt",
                                         ";FFMETADATA1\ntitle=Chaptered\n"
                                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=500\ntitle=Intro\n"
                                         "[CHAPTER]\nTIMEBASE=1/1000\nSTART=500\nEND=1000\n"
                                         "title=Outro\n");
  const std::string subtitles =
      WriteInfoText("subtitles.srt", "1\n00:00:00,000 --> 00:00:00,500\nHello\n\n");
  return MakeInfoMedia(
      "streams.mkv",
      "-f lavfi -i sine=frequency=440:duration=1 -f lavfi -i testsrc=size=64x48:rate=25:duration=1 "
      "-f lavfi -i sine=frequency=880:duration=1 -i '" + subtitles + "' -i '" + meta + "' "
      "-map 0 -map 1 -map 2 -map 3 -map_metadata 4 -map_chapters 4 "
      "-c:v mpeg4 -c:a mp2 -c:s srt -metadata 'comment=first\nsecond\rthird\n' "
      "-disposition:a:0 default+forced -disposition:v:0 0 -disposition:a:1 0 "
      "-disposition:s:0 0");
}

// MPEG-TS: video 0, audio 1 (only a "language" entry, "eng"), audio 2, audio
// 3. Program 1 ("One") lists streams 0 and 1, program 2 ("Two") 0 and 2;
// stream 3 is in no program.
inline std::string ProgramsTs() {
  return MakeInfoMedia(
      "programs.ts",
      "-f lavfi -i testsrc=size=64x48:rate=25:duration=1 -f lavfi -i sine=frequency=440:duration=1 "
      "-f lavfi -i sine=frequency=660:duration=1 -f lavfi -i sine=frequency=880:duration=1 "
      "-map 0 -map 1 -map 2 -map 3 -c:v mpeg2video -c:a mp2 -metadata:s:a:0 language=eng "
      "-program title=One:st=0:st=1 -program title=Two:st=0:st=2");
}

// A short MPEG-TS with one audio stream, smaller than a pipe's buffer.
inline std::string TinyTs() {
  return MakeInfoMedia("tiny.ts", "-f lavfi -i sine=frequency=440:duration=0.3 -c:a mp2 -b:a 32k");
}

// An input opened and probed through the slots; closed on destruction.
class TOpenedInput {
 public:
  explicit TOpenedInput(const std::string& url) {
    if (slot::avformat_open_input(&ctx_, url.c_str(), nullptr, nullptr) < 0) return;
    if (slot::avformat_find_stream_info(ctx_, nullptr) < 0) slot::avformat_close_input(&ctx_);
  }
  ~TOpenedInput() {
    if (ctx_) slot::avformat_close_input(&ctx_);
  }
  TOpenedInput(const TOpenedInput&) = delete;
  TOpenedInput& operator=(const TOpenedInput&) = delete;

  AVFormatContext* get() const { return ctx_; }

 private:
  AVFormatContext* ctx_ = nullptr;
};

// Loads the player's libraries through the suite's loader before each test.
class InfoLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  }
};
