// Exact seeks, the step back and the frame grab on the bitmap player,
// checked by the frame number each clip draws into its pictures
// (frame_counter.h): the picture handed over after each is the last one
// whose pts is not after the target. The grabbed bitmaps written as PNG
// and JPEG read back with the same number.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bitmapout/frame_grabber.h"
#include "ffhelpers/image_writer.h"
#include "tests/bitmapout/bitmap_player_rig.h"
#include "tests/support/frame_counter.h"

namespace {

// The frame number drawn in a 32-bit bitmap of the counter clip.
int CounterOf(const TBitmap& bitmap) {
  if (bitmap.Width() != kCounterWidth || bitmap.Height() != kCounterHeight) return -2;
  return ReadFrameCounter([&](int x, int y) {
    const TRGB c = PixelOf(bitmap, x, y);
    return (c.R + c.G + c.B) / 3;
  });
}

// One picture handed over: its pts and the number it shows.
struct TCountedPicture {
  int64_t Pts = -1;
  int Number = -3;
};

class ExactSeekBitmapTest : public BitmapPlayerTest {
 protected:
  // Records the number on every picture handed over, from an empty record.
  void RecordCounters() {
    {
      std::lock_guard<std::mutex> guard(counted_lock_);
      counted_.clear();
    }
    Player().OnDisplayVideo = [this](TFFBasePlayer*, TBitmap* bitmap, float, int64_t pts) {
      std::lock_guard<std::mutex> guard(counted_lock_);
      counted_.push_back({pts, CounterOf(*bitmap)});
    };
  }
  size_t CountedSize() {
    std::lock_guard<std::mutex> guard(counted_lock_);
    return counted_.size();
  }
  TCountedPicture LastCounted() {
    std::lock_guard<std::mutex> guard(counted_lock_);
    return counted_.empty() ? TCountedPicture{} : counted_.back();
  }

  // Opens `file` paused; the first picture's pts.
  int64_t OpenPaused(const std::string& file) {
    EXPECT_FALSE(file.empty()) << "the clip could not be made";
    EXPECT_TRUE(Player().Open(file, true)) << Player().LastErrorMessage();
    EXPECT_TRUE(WaitUntil([&] { return CountedSize() > 0; })) << Player().LastErrorMessage();
    return LastCounted().Pts;
  }

  // After an operation that shows one picture while paused (the display
  // hands over exactly that one): the picture.
  TCountedPicture NextShown(size_t before) {
    const bool shown = WaitUntil([&] {
      TVideoState* is = EngineOf(Player()).CurrentVideoState();
      return is && CountedSize() > before && is->Seek.WhilePaused.load() == TPausedSeek::kNone &&
             !is->Seek.Request.load();
    });
    EXPECT_TRUE(shown) << "no picture shown";
    return LastCounted();
  }

  std::mutex counted_lock_;
  std::vector<TCountedPicture> counted_;  // guarded by counted_lock_
};

// Ten targets on each container, paused: the number on the picture is the
// target's frame, and its pts is that frame's time.
TEST_F(ExactSeekBitmapTest, PausedExactSeeksHandOverThePictureAtTheTarget) {
  for (const TCounterClip& clip : kCounterClips) {
    SCOPED_TRACE(clip.Name);
    Restart();
    RecordCounters();
    const int64_t first = OpenPaused(CounterClip(clip));
    for (const int64_t offset : CounterTargets(10)) {
      const int64_t target = first + offset;
      const size_t before = CountedSize();
      Player().Seek(target, sfExact, true);
      const TCountedPicture shown = NextShown(before);
      EXPECT_EQ(shown.Number, FrameAt(target, first)) << "target " << target;
      EXPECT_EQ(shown.Pts, CounterPts(FrameAt(target, first), first)) << "target " << target;
    }
  }
}

// Twenty steps back in a row on the clip with B-frames, one picture each.
TEST_F(ExactSeekBitmapTest, StepToPreviousFrameHandsOverThePictureBefore) {
  RecordCounters();
  OpenPaused(CounterClip(kCounterClips[0]));
  size_t before = CountedSize();
  Player().Seek(CounterPts(123), sfExact, true);
  ASSERT_EQ(NextShown(before).Number, 123);
  for (int step = 1; step <= 20; ++step) {
    before = CountedSize();
    Player().StepToPreviousFrame();
    ASSERT_EQ(NextShown(before).Number, 123 - step) << "step " << step;
  }
  EXPECT_TRUE(Player().Paused());
}

// The grabber: the picture at each target on each container, the last one
// past the end; the one-call form; a file that is not there.
TEST(FrameGrabberTest, GrabsThePictureAtEachTime) {
  ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  InitFlushPacket();
  TBitmap bitmap;
  for (const TCounterClip& clip : kCounterClips) {
    SCOPED_TRACE(clip.Name);
    TFrameGrabber grabber;
    ASSERT_TRUE(grabber.Open(CounterClip(clip))) << grabber.LastErrorMessage();
    EXPECT_GT(grabber.Duration(), 9000000);
    int64_t first = -1;
    ASSERT_TRUE(grabber.Grab(0, bitmap, &first)) << grabber.LastErrorMessage();
    EXPECT_EQ(CounterOf(bitmap), 0);
    for (const int64_t offset : CounterTargets(10)) {
      const int64_t target = first + offset;
      int64_t pts = -1;
      ASSERT_TRUE(grabber.Grab(target, bitmap, &pts)) << grabber.LastErrorMessage();
      EXPECT_EQ(CounterOf(bitmap), FrameAt(target, first)) << "target " << target;
      EXPECT_EQ(pts, CounterPts(FrameAt(target, first), first)) << "target " << target;
    }
  }
  std::string error;
  ASSERT_TRUE(GrabFrame(CounterClip(kCounterClips[1]), 7654321, bitmap, &error)) << error;
  EXPECT_EQ(CounterOf(bitmap), FrameAt(7654321));
  EXPECT_FALSE(GrabFrame("/nonexistent/clip.mp4", 0, bitmap, &error));
  EXPECT_NE(error.find("clip.mp4"), std::string::npos) << error;
}

// A grabbed picture written as PNG and as JPEG decodes (with the ffmpeg
// tool) to the same frame number; an empty bitmap is refused.
TEST(ImageWriterTest, WritesPNGAndJPEGThatReadBack) {
  ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  InitFlushPacket();
  TBitmap bitmap;
  std::string error;
  ASSERT_TRUE(GrabFrame(CounterClip(kCounterClips[0]), CounterPts(173), bitmap, &error)) << error;
  ASSERT_EQ(CounterOf(bitmap), 173);
  const std::filesystem::path dir = std::string(TEST_BINARY_DIR) + "/image_writer";
  std::filesystem::create_directories(dir);
  for (const TImageFileFormat format : {TImageFileFormat::ifPNG, TImageFileFormat::ifJPEG}) {
    const bool png = format == TImageFileFormat::ifPNG;
    SCOPED_TRACE(png ? "PNG" : "JPEG");
    const std::string file = (dir / (png ? "grab.png" : "grab.jpg")).string();
    const std::string raw = file + ".gray";
    ASSERT_TRUE(SaveBitmapImage(bitmap, file, format, 90, &error)) << error;
    const std::string command = "ffmpeg -nostdin -v error -y -i '" + file +
                                "' -f rawvideo -pix_fmt gray '" + raw + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::FILE* in = std::fopen(raw.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<unsigned char> luma(kCounterWidth * kCounterHeight);
    const size_t got = std::fread(luma.data(), 1, luma.size(), in);
    std::fclose(in);
    ASSERT_EQ(got, luma.size());
    EXPECT_EQ(ReadFrameCounter([&](int x, int y) { return luma[y * kCounterWidth + x]; }), 173);
  }
  TBitmap empty;
  EXPECT_FALSE(SaveBitmapImage(empty, (dir / "empty.png").string(), TImageFileFormat::ifPNG, 90,
                               &error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
