// Bad input through the memory path: a fixed set of mutants (byte flips,
// truncations, zeroed and swapped ranges; fixed seed) of small generated
// clips in several containers and codecs, each played with the headless
// back end from a memory stream. Every mutant either plays what it can or
// fails with a clear error text; none crashes, hangs or trips a sanitizer
// (CI runs this program under AddressSanitizer+UBSan and ThreadSanitizer).
//
// SUITE_FUZZ_MUTANTS and SUITE_FUZZ_SEED change the count and the seed;
// scripts/fuzz-campaign.sh runs long campaigns that way.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "binding/library_loader.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "memio/memory_stream.h"
#include "tests/memio/memio_support.h"

namespace {

// Short clips: a quarter second each, so a mutant plays out quickly. The
// SubRip and ASS tracks are written by the test (a few events each, styles,
// override tags) and drawn with libass by the headless back end.
struct TClip {
  const char* name;
  const char* file;
  const char* ffmpegArgs;
};
constexpr const char* kVideo = "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.25 ";
constexpr const char* kAudio = "-f lavfi -i sine=frequency=1000:sample_rate=22050:duration=0.25 ";

std::string SubtitleFile(const char* name, const char* text) {
  const std::string dir = std::string(TEST_BINARY_DIR) + "/util_media/";
  std::filesystem::create_directories(dir);
  std::ofstream(dir + name, std::ios::binary) << text;
  return dir + name;
}

std::vector<TClip> Clips() {
  static const std::string srt = SubtitleFile(
      "fuzz_subtitles.srt",
      "1\n00:00:00,000 --> 00:00:00,150\n<b>BOLD</b> <font color=\"#ff0000\">RED</font>\n\n"
      "2\n00:00:00,100 --> 00:00:00,250\n{\\an8}TOP {\\pos(10,10)}PLACED\n");
  static const std::string ass = SubtitleFile(
      "fuzz_subtitles.ass",
      "[Script Info]\nScriptType: v4.00+\nPlayResX: 64\nPlayResY: 48\n\n[V4+ Styles]\n"
      "Format: Name, Fontname, Fontsize, PrimaryColour, OutlineColour, Outline, Alignment\n"
      "Style: Default,DejaVu Sans,12,&H00FFFFFF,&H00000000,1,2\n\n[Events]\n"
      "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
      "Dialogue: 0,0:00:00.00,0:00:00.20,Default,,0,0,0,,{\\move(0,0,64,48)\\t(\\frz90)}MOVE\n"
      "Dialogue: 1,0:00:00.05,0:00:00.25,Default,,0,0,0,,{\\fad(50,50)\\blur2}FADE\n");
  static const std::string av = std::string(kVideo) + kAudio;
  static const std::string a = kAudio;
  static const std::string v = kVideo;
  static const std::string args[] = {
      av + "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le",
      av + "-c:v mpeg4 -c:a aac",
      av + "-c:v mpeg2video -c:a mp2",
      av + "-c:v libvpx -c:a libvorbis",
      v + "-c:v mjpeg",
      a + "-c:a flac",
      a + "-c:a libmp3lame",
      v + "-i '" + srt + "' -map 0 -map 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s srt",
      v + "-i '" + ass + "' -map 0 -map 1 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:s ass",
  };
  return {
      {"Matroska H.264 PCM", "fuzz_h264.mkv", args[0].c_str()},
      {"MP4 MPEG-4 AAC", "fuzz_mpeg4.mp4", args[1].c_str()},
      {"MPEG-TS MPEG-2 MP2", "fuzz_mpeg2.ts", args[2].c_str()},
      {"WebM VP8 Vorbis", "fuzz_vp8.webm", args[3].c_str()},
      {"AVI MJPEG", "fuzz_mjpeg.avi", args[4].c_str()},
      {"FLAC", "fuzz_tone.flac", args[5].c_str()},
      {"MP3", "fuzz_tone.mp3", args[6].c_str()},
      {"Matroska H.264 SubRip", "fuzz_srt.mkv", args[7].c_str()},
      {"Matroska H.264 ASS", "fuzz_ass.mkv", args[8].c_str()},
  };
}

std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int EnvInt(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value && *value ? std::atoi(value) : fallback;
}

// One mutation of `bytes`, chosen and placed by `random`.
std::vector<uint8_t> Mutate(std::vector<uint8_t> bytes, std::mt19937& random) {
  if (bytes.size() < 16) return bytes;
  const auto at = [&](size_t limit) {
    return std::uniform_int_distribution<size_t>(0, limit - 1)(random);
  };
  switch (at(4)) {
    case 0:  // a few flipped bytes
      for (size_t i = 0, n = 1 + at(8); i < n; ++i) bytes[at(bytes.size())] ^= 1u << at(8);
      break;
    case 1:  // cut short
      bytes.resize(at(bytes.size()));
      break;
    case 2: {  // a zeroed range
      const size_t begin = at(bytes.size());
      const size_t length = std::min(bytes.size() - begin, 1 + at(256));
      std::fill_n(bytes.begin() + static_cast<long>(begin), length, 0);
      break;
    }
    default: {  // two ranges swapped
      const size_t length = 1 + at(std::min<size_t>(bytes.size() / 2, 512));
      const size_t first = at(bytes.size() - length);
      const size_t second = at(bytes.size() - length);
      std::vector<uint8_t> keep(bytes.begin() + static_cast<long>(first),
                                bytes.begin() + static_cast<long>(first + length));
      std::copy_n(bytes.begin() + static_cast<long>(second), length,
                  bytes.begin() + static_cast<long>(first));
      std::copy(keep.begin(), keep.end(), bytes.begin() + static_cast<long>(second));
      break;
    }
  }
  return bytes;
}

// One mutant on its own player, served from a memory stream.
class TMutantPlay {
 public:
  explicit TMutantPlay(std::vector<uint8_t> bytes)
      : stream_(std::make_unique<TMemoryStream>(std::move(bytes))) {
    player_.SetEndAction(1);  // stop at the end
    player_.SetTimeout(5000);
    started_ = player_.OpenMedia(MemoryURL(stream_->Handle()), 0, false, false);
  }
  bool Done() const {
    return !started_ || (recorder_.OpenFailures() > 0 && !EngineOf(player_).Opening()) ||
           recorder_.CountState(psStop) > 0;
  }
  bool Failed() const { return !started_ || recorder_.OpenFailures() > 0; }
  std::string Error() const { return player_.LastErrorMessage(); }
  size_t Pictures() const { return player_.ShownPictures().size(); }

 private:
  // The stream outlives the player (declared first).
  std::unique_ptr<TMemoryStream> stream_;
  TRecordedPlayer recorded_;
  THeadlessPlayer& player_ = recorded_.Player;
  TPlaybackRecorder& recorder_ = recorded_.Recorder;
  bool started_ = false;
};

}  // namespace

TEST_F(MemoryProtocolTest, BadInputPlaysWhatItCanOrFailsClearly) {
  const int mutants = EnvInt("SUITE_FUZZ_MUTANTS", 280);
  const unsigned seed = static_cast<unsigned>(EnvInt("SUITE_FUZZ_SEED", 20261214));
  ASSERT_TRUE(FFLoader().LoadLib(libASS)) << FFLoader().LastErrorMessage();
  // Players at once: playback is paced by the clock, not the processor.
  constexpr int kBatch = 4;
  constexpr uint32_t kLimitMs = 15000;

  std::vector<std::vector<uint8_t>> originals;
  std::vector<std::string> names;
  for (const TClip& clip : Clips()) {
    const std::string path = MakeMedia(clip.file, clip.ffmpegArgs);
    ASSERT_FALSE(path.empty()) << clip.name;
    originals.push_back(FileBytes(path));
    names.push_back(clip.name);
  }

  std::mt19937 random(seed);
  int played = 0, clearErrors = 0, silentFailures = 0, hangs = 0;
  for (int first = 0; first < mutants; first += kBatch) {
    std::vector<std::unique_ptr<TMutantPlay>> batch;
    std::vector<std::string> labels;
    for (int i = first; i < std::min(mutants, first + kBatch); ++i) {
      const size_t clip = static_cast<size_t>(i) % originals.size();
      labels.push_back(names[clip] + ", mutant " + std::to_string(i));
      batch.push_back(std::make_unique<TMutantPlay>(Mutate(originals[clip], random)));
    }
    WaitUntil(
        [&] {
          return std::all_of(batch.begin(), batch.end(), [](const auto& p) { return p->Done(); });
        },
        kLimitMs);
    for (size_t i = 0; i < batch.size(); ++i) {
      const TMutantPlay& play = *batch[i];
      if (!play.Done()) {
        ++hangs;
        ADD_FAILURE() << labels[i] << " neither ended nor failed within " << kLimitMs << " ms";
      } else if (!play.Failed()) {
        ++played;
      } else if (!play.Error().empty()) {
        ++clearErrors;
      } else {
        ++silentFailures;
        ADD_FAILURE() << labels[i] << " failed without a text";
      }
    }
    // Destroying a hung player is the teardown under test as well.
  }
  std::printf("bad input: %d mutants (seed %u): %d played, %d clear errors, %d failures without "
              "a text, %d hangs\n",
              mutants, seed, played, clearErrors, silentFailures, hangs);
  EXPECT_EQ(played + clearErrors, mutants);
}
