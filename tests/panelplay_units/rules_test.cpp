// The panel player's pure rules: level peaks, the speed slider, filter
// texts, the trace budget, the web-site query, the sample stream's kind and
// the command line.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "apps/panelplay/filter_text.h"
#include "apps/panelplay/panelplay_options.h"
#include "apps/panelplay/peak_levels.h"
#include "apps/panelplay/playback_speed.h"
#include "apps/panelplay/sample_stream.h"
#include "apps/panelplay/trace_budget.h"
#include "apps/panelplay/web_site_query.h"
#include "memio/file_stream.h"
#include "memio/memory_stream.h"

namespace {

// Copies the samples' memory as it lies, two bytes each in the host's byte order, because
// PeakLevels takes a raw byte buffer with its length in bytes.
std::vector<uint8_t> Bytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

}  // namespace

// Channel indexes count from 0 within a frame, so mono feeds the left side only. In the
// four-channel row the left side sees 1, -30, 5 and 7 (peak 30) and the right side 2, 4, -60 and 8
// (peak 60).
TEST(PeakLevelsTest, EvenChannelsAreLeftOddChannelsRight) {
  const struct {
    const char* name;
    std::vector<int16_t> samples;
    int byteCount;  // -1: all
    int channels;
    // Peaks are magnitudes held as int: the mono row's -32768 gives 32768, which an int16_t cannot
    // hold.
    int left, right;
  } cases[] = {
      {"stereo", {100, -200, -300, 50}, -1, 2, 300, 200},
      {"mono has no right", {7, -32768, 12}, -1, 1, 32768, 0},
      {"four channels", {1, 2, -30, 4, 5, -60, 7, 8}, -1, 4, 30, 60},
      {"a partial frame is left out", {10, 20, 999}, -1, 2, 10, 20},
      {"odd byte count", {10, 20, 30, 40}, 7, 2, 10, 20},
      {"no channels", {10, 20}, -1, 0, 0, 0},
  };
  // Incomplete frames must not count. In the partial-frame row 999 would otherwise become the left
  // peak. In the odd-length row 7 bytes hold three whole samples but only one whole stereo frame,
  // so 30 is ignored as well.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> bytes = Bytes(c.samples);
    const TPeakLevels peaks = PeakLevels(
        bytes.data(), c.byteCount < 0 ? static_cast<int>(bytes.size()) : c.byteCount, c.channels);
    EXPECT_EQ(peaks.Left, c.left);
    EXPECT_EQ(peaks.Right, c.right);
  }
  // A null buffer gives silence even when the byte count claims data.
  EXPECT_EQ(PeakLevels(nullptr, 8, 2).Left, 0);
  EXPECT_EQ(MeterPosition(0), 0);
  // The meter maps a peak of 0..32768 to 0..100: 16384 * 100 / 32768 = 50. The two values around
  // 0.5 below pin the rounding, which plain integer division would fail.
  EXPECT_EQ(MeterPosition(16384), 50);
  EXPECT_EQ(MeterPosition(32768), 100);
  EXPECT_EQ(MeterPosition(163), 0);   // 0.497 rounds down
  EXPECT_EQ(MeterPosition(164), 1);   // 0.500 rounds up
}

// The slider is linear on each side of 0 but with different slopes. Above 0 each step adds 0.15,
// so 10 gives 1 + 1.5 = 2.5; below 0 each step takes off 0.009375, so -50 gives 1 - 0.46875 =
// 0.53125. The label shows whole percent, so 6.25% reads 6%.
TEST(PlaybackSpeedTest, PositionsGiveSpeedsAndLabels) {
  const struct {
    int position;
    double speed;
    const char* label;
  } cases[] = {
      {0, 1.0, "Playback Speed 100%"},     {100, 16.0, "Playback Speed 1600%"},
      {1, 1.15, "Playback Speed 115%"},    {-100, 0.0625, "Playback Speed 6%"},
      {-50, 0.53125, "Playback Speed 53%"}, {10, 2.5, "Playback Speed 250%"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    EXPECT_DOUBLE_EQ(SpeedForPosition(c.position), c.speed);
    EXPECT_EQ(SpeedLabel(SpeedForPosition(c.position)), c.label);
  }
}

TEST(FilterTextTest, HueValuesAndDescriptions) {
  // The text carries 15 significant digits of the float after widening, so the float's own
  // rounding error shows: 0.3 is not printed as "0.3". Whole values get no decimal point.
  EXPECT_EQ(SingleText(static_cast<float>(3 / 10.0)), "0.300000011920929");
  EXPECT_EQ(SingleText(1.0f), "1");
  EXPECT_EQ(SingleText(-10.0f), "-10");
  EXPECT_EQ(SingleText(0.0f), "0");
  EXPECT_EQ(SingleText(static_cast<float>(50 / 100.0 * M_PI)), "1.57079637050629");
  // Unlike SingleText, the description prints each value with two decimals, so 3.14159 becomes
  // 3.14.
  EXPECT_EQ(HueFilterDescription(0.0f, 1.0f, 0.0f), "hue=b=0.00:s=1.00:H=0.00");
  EXPECT_EQ(HueFilterDescription(-2.5f, 0.3f, 3.14159f), "hue=b=-2.50:s=0.30:H=3.14");
}

TEST(FilterTextTest, WatermarkPathIsEscapedAndOverlaidTopRight) {
  // Backslashes turn into slashes, and the drive's colon gets two backslashes in front (four in
  // this literal), since a bare colon separates options in an FFmpeg filter string. A path with
  // neither stays as it is.
  EXPECT_EQ(EscapeFilterPath("C:\\Program Files\\demo\\watermark.png"),
            "C\\\\:/Program Files/demo/watermark.png");
  EXPECT_EQ(EscapeFilterPath("/opt/demo/watermark.png"), "/opt/demo/watermark.png");
  // The overlay position keeps a 10-pixel margin: a 64-pixel logo on a 320-pixel picture starts at
  // x = 320 - 64 - 10 = 246, y = 10.
  EXPECT_EQ(WatermarkFilters("/a/w.png", "hue=b=0.00:s=1.00:H=0.00"),
            "movie=/a/w.png [watermark]; [in] hue=b=0.00:s=1.00:H=0.00 [main]; [main]  "
            "[watermark] overlay=main_w-overlay_w-10:10 [out]");
  // With no other filter the [main] link is left out and [in] feeds the overlay directly.
  EXPECT_EQ(WatermarkFilters("/a/w.png", ""),
            "movie=/a/w.png [watermark]; [in]  [watermark] overlay=main_w-overlay_w-10:10 [out]");
}

TEST(TraceBudgetTest, HundredTracesThenOneNoticeThenNothing) {
  // The caller owns the counter, and NextTraceLine advances it, so the budget lasts across calls
  // until the caller resets it.
  int count = 0;
  int traces = 0, notices = 0, silent = 0;
  for (int i = 0; i < 250; ++i) {
    const std::optional<std::string> line = NextTraceLine(count, "MAA read");
    if (!line)
      ++silent;
    else if (*line == "show only 100 event log lines...")
      ++notices;
    else if (*line == "MAA read")
      ++traces;
  }
  EXPECT_EQ(traces, 100);
  EXPECT_EQ(notices, 1);
  // 250 calls less 100 traces and one notice.
  EXPECT_EQ(silent, 149);
  EXPECT_GT(count, kTraceLines);  // an open finding it above 100 resets it
}

TEST(WebSiteQueryTest, ProgramNameWithoutFolderExtensionAndBrackets) {
  EXPECT_EQ(WebSiteQuery("/usr/bin/panelplay"), "/?from=exe_panelplay");
  // The folder goes first, brackets and all, then the extension; in what is left the square
  // brackets are dropped and the space becomes an underscore.
  EXPECT_EQ(WebSiteQuery("/opt/my demo [x64]/Panel Play [v7].bin"), "/?from=exe_Panel_Play_v7");
  // An http address is lowercased whole, path included, whatever the case of its scheme; a file
  // address keeps its case, which matters on case-sensitive file systems.
  EXPECT_EQ(AddressToOpen("HTTP://Example.ORG/Docs"), "http://example.org/docs");
  EXPECT_EQ(AddressToOpen("file:///Home/Doc"), "file:///Home/Doc");
}

TEST(SampleStreamTest, BelowTenMiBInMemoryFromTenMiBOnFromDisk) {
  const std::filesystem::path dir = std::filesystem::path(TEST_BINARY_DIR) / "sample_stream";
  std::filesystem::create_directories(dir);
  // Creates an empty file and then stretches it to the wanted size, so no buffer of that size is
  // needed here.
  auto make = [&](const char* name, int64_t size) {
    const std::string path = (dir / name).string();
    std::ofstream(path, std::ios::binary | std::ios::trunc).close();
    std::filesystem::resize_file(path, static_cast<uintmax_t>(size));
    return path;
  };
  // One byte apart, these two files pin the limit itself to the disk side.
  const std::string below = make("below.bin", kInMemoryLimit - 1);
  const std::string at = make("at.bin", kInMemoryLimit);
  const std::string empty = make("empty.bin", 0);

  std::unique_ptr<TStream> stream = OpenSampleStream(below);
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(dynamic_cast<TMemoryStream*>(stream.get()), nullptr);
  EXPECT_EQ(stream->Size(), kInMemoryLimit - 1);
  stream = OpenSampleStream(at);
  ASSERT_NE(stream, nullptr);
  EXPECT_NE(dynamic_cast<TFileStream*>(stream.get()), nullptr);
  EXPECT_EQ(stream->Size(), kInMemoryLimit);
  // An empty file is refused just like a missing one: the caller gets null, not a stream of size
  // 0.
  EXPECT_EQ(OpenSampleStream(empty), nullptr);
  EXPECT_EQ(OpenSampleStream((dir / "missing.bin").string()), nullptr);
  std::filesystem::remove_all(dir);
}

TEST(PanelPlayOptionsTest, CommandLines) {
  const struct {
    std::vector<const char*> args;
    bool ok;
    bool autoExit;
    const char* driver;
    const char* libs;
    const char* file;
    // 0 x 0 means that no size was given.
    int width, height;
  } cases[] = {
      {{"panelplay"}, true, false, "", "", "", 0, 0},
      {{"panelplay", "--autoexit", "clip.mkv"}, true, true, "", "", "clip.mkv", 0, 0},
      {{"panelplay", "--audio-driver", "dummy", "--libs", "/x", "a"}, true, false, "dummy", "/x",
       "a", 0, 0},
      {{"panelplay", "--size", "1280x720"}, true, false, "", "", "", 1280, 720},
      {{"panelplay", "--size", "12x720"}, false, false, "", "", "", 0, 0},
      {{"panelplay", "--size", "1280x720x"}, false, false, "", "", "", 0, 0},
      {{"panelplay", "--libs"}, false, false, "", "", "", 0, 0},
      {{"panelplay", "--bogus"}, false, false, "", "", "", 0, 0},
      {{"panelplay", "a", "b"}, false, false, "", "", "", 0, 0},
  };
  for (const auto& c : cases) {
    // args[0] is the program's name, so the first row has no argument to show.
    SCOPED_TRACE(c.args.size() > 1 ? c.args[1] : "none");
    TPanelPlayOptions options;
    std::string error;
    const bool ok =
        ParsePanelPlayOptions(static_cast<int>(c.args.size()), c.args.data(), options, error);
    EXPECT_EQ(ok, c.ok);
    // A message must be present exactly when parsing fails.
    EXPECT_EQ(error.empty(), c.ok);
    // Options are not checked after a failure, so the values in the failing rows are only filler.
    if (!ok) continue;
    EXPECT_EQ(options.AutoExit, c.autoExit);
    EXPECT_EQ(options.AudioDriver, c.driver);
    EXPECT_EQ(options.Libs, c.libs);
    EXPECT_EQ(options.File, c.file);
    EXPECT_EQ(options.PanelWidth, c.width);
    EXPECT_EQ(options.PanelHeight, c.height);
  }
}
