// The small pure pieces of the media open and the read loop: the file-name
// field, the seek range, the read-ahead rule and the no-stream texts.

#include <gtest/gtest.h>

#include <string>

#include "engine/open/file_name_field.h"
#include "engine/read/packet_queue.h"
#include "engine/read/read_ahead.h"
#include "engine/read/read_seek.h"
#include "engine/open/stream_choice.h"

// Names come back byte for byte, whatever they hold; a name longer than the
// field is refused and leaves the field as it was.
TEST(FileNameFieldTest, KeepsEveryNameThatFitsAndRefusesLongerOnes) {
  const struct {
    const char* name;
    std::string text;
    size_t units;  // UTF-16 units the name takes
  } cases[] = {
      {"ascii", "/media/clip.mkv", 15},
      {"accented", "/m\xC3\xA9" "dia", 6},
      {"astral plane (surrogate pair)", "\xF0\x9F\x8E\xAC.mp4", 6},
      {"invalid bytes", std::string("/a\xFF\xFE\xC3(b"), 7},
      {"cut sequence at the end", std::string("x\xE2\x82"), 3},
      {"encoded surrogate (invalid)", std::string("\xED\xA0\x80"), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char16_t field[16];
    std::fill(std::begin(field), std::end(field), u'#');
    ASSERT_TRUE(StoreFileName(field, 16, c.text));
    EXPECT_EQ(field[c.units], 0) << "terminated after its units";
    EXPECT_EQ(LoadFileName(field, 16), c.text);

    // Exactly as many units as the field holds: no room for the zero unit,
    // still read back whole.
    char16_t exact[16];
    ASSERT_TRUE(StoreFileName(exact, c.units, c.text));
    EXPECT_EQ(LoadFileName(exact, c.units), c.text);

    char16_t small[16];
    std::fill(std::begin(small), std::end(small), u'#');
    EXPECT_FALSE(StoreFileName(small, c.units - 1, c.text));
    EXPECT_EQ(small[0], u'#') << "a refused name writes nothing";
  }
}

// A relative seek never lands on the wrong side of where playback was.
TEST(SeekRangeTest, RelativeSeeksSearchOnOneSideOnly) {
  constexpr int64_t kT = 20000000, kRel = 10000000;
  const struct {
    int64_t relative, min, max;
  } cases[] = {
      {kRel, kT - kRel + 2, INT64_MAX},
      {-kRel, INT64_MIN, kT + kRel - 2},
      {0, INT64_MIN, INT64_MAX},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.relative);
    const TSeekRange range = SeekRange(kT, c.relative);
    EXPECT_EQ(range.Min, c.min);
    EXPECT_EQ(range.Target, kT);
    EXPECT_EQ(range.Max, c.max);
  }
}

// Enough packets: none needed without a stream, for an aborted queue or an
// attached picture; else more than 25 packets covering more than a second
// (or of unknown duration).
TEST(ReadAheadTest, StreamHasEnoughPackets) {
  AVStream stream{};
  stream.time_base = {1, 1000};
  AVStream cover{};
  cover.time_base = {1, 1000};
  cover.disposition = AV_DISPOSITION_ATTACHED_PIC;
  const struct {
    const char* name;
    const AVStream* stream;
    int index, packets, aborted;
    int64_t duration;  // in the stream's time base
    bool enough;
  } cases[] = {
      {"no stream", &stream, -1, 0, 0, 0, true},
      {"aborted queue", &stream, 0, 0, 1, 0, true},
      {"attached picture", &cover, 0, 0, 0, 0, true},
      {"25 packets are not more than 25", &stream, 0, 25, 0, 5000, false},
      {"26 packets over 1.001 s", &stream, 0, 26, 0, 1001, true},
      {"26 packets over exactly 1 s", &stream, 0, 26, 0, 1000, false},
      {"26 packets of unknown duration", &stream, 0, 26, 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPacketQueue queue;
    queue.PacketCount = c.packets;
    queue.AbortRequest = c.aborted;
    queue.Duration = c.duration;
    EXPECT_EQ(StreamHasEnoughPackets(c.stream, c.index, queue), c.enough);
  }
}

// The first disable setting that explains a missing stream names it; an
// input without audio and video says so.
TEST(NoStreamMessageTest, NamesTheSettingThatLeftNothingToPlay) {
  const struct {
    bool audio, video, display;
    const char* text;
    bool hasAudioOrVideo = true;
  } cases[] = {
      {true, true, false,
       "There is not any stream to play while audio and video/display disabled at the same time."},
      {true, false, true,
       "There is not any stream to play while audio and video/display disabled at the same time."},
      {true, false, false, "There is no video stream to play while audio disabled."},
      {false, true, true, "There is no audio stream to play while display disabled."},
      {false, true, false, "There is no audio stream to play while video disabled."},
      {false, false, false, "Failed to open file \"/x/y.bin\" or configure filtergraph"},
      {false, false, false, "There is no audio or video stream to play in \"/x/y.bin\".", false},
      {true, false, false, "There is no video stream to play while audio disabled.", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(NoStreamMessage(c.audio, c.video, c.display, "/x/y.bin", c.hasAudioOrVideo), c.text);
}
