// Which streams an open plays: specifiers, disable settings, and the
// format library's best-stream choice.

#include <gtest/gtest.h>

#include <string>

#include "binding/av_format_slots.h"
#include "tests/engine/engine_libraries.h"
#include "engine/open/stream_choice.h"
#include "tests/engine/engine_test_player.h"
#include "tests/engine/media_open_media.h"

namespace {

class StreamChoiceTest : public EngineLibrariesTest {
 protected:
  // The cases rely on this layout: stream 0 is video, 1 and 2 are audio, 3 is subtitles. A failed
  // ASSERT here keeps the test body from running, so the tests can use ic_ without checking it.
  void SetUp() override {
    EngineLibrariesTest::SetUp();
    const std::string path = AVTwoTonesSubtitles2s();
    ASSERT_FALSE(path.empty());
    ASSERT_GE(slot::avformat_open_input(&ic_, path.c_str(), nullptr, nullptr), 0);
    ASSERT_GE(slot::avformat_find_stream_info(ic_, nullptr), 0);
    ASSERT_EQ(ic_->nb_streams, 4u);
  }
  void TearDown() override {
    if (ic_) slot::avformat_close_input(&ic_);
  }
  AVFormatContext* ic_ = nullptr;
};

}  // namespace

TEST_F(StreamChoiceTest, SpecifiersAndDisableSettingsChooseTheStreams) {
  // "a:1" counts from zero among the audio streams and "2" counts among all streams, so both name
  // stream 2. A video specifier that yields no stream still leaves subtitles at 3, whereas
  // disabling video takes them away too.
  const struct {
    const char* name;
    std::string video, audio, subtitle;  // specifiers
    bool disableVideo, disableAudio, disableSubtitle;
    int expectVideo, expectAudio, expectSubtitle;  // -1: none
  } cases[] = {
      {"best of each type", "", "", "", false, false, false, 0, 1, 3},
      {"second audio track by type index", "", "a:1", "", false, false, false, 0, 2, 3},
      {"audio by stream index", "", "2", "", false, false, false, 0, 2, 3},
      {"a video specifier naming an audio stream", "1", "", "", false, false, false, -1, 1, 3},
      {"no video: no subtitles either", "", "", "", true, false, false, -1, 1, -1},
      {"no audio: subtitles follow the video", "", "", "", false, true, false, 0, -1, 3},
      {"no subtitles", "", "", "", false, false, true, 0, 1, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TStreamChoiceSettings settings;
    settings.Specifiers[AVMEDIA_TYPE_VIDEO] = c.video;
    settings.Specifiers[AVMEDIA_TYPE_AUDIO] = c.audio;
    settings.Specifiers[AVMEDIA_TYPE_SUBTITLE] = c.subtitle;
    settings.DisableVideo = c.disableVideo;
    settings.DisableAudio = c.disableAudio;
    settings.DisableSubtitle = c.disableSubtitle;
    // All cases share ic_, so the marks left by the previous case are cleared first. Otherwise the
    // AVDISCARD_ALL check below could pass on old values.
    for (unsigned i = 0; i < ic_->nb_streams; ++i) ic_->streams[i]->discard = AVDISCARD_DEFAULT;
    const TStreamChoice choice = ChooseStreams(ic_, settings, nullptr);
    // Any negative index means no stream, so it is folded to -1 before the comparison; the exact
    // negative value is not part of what is tested.
    EXPECT_EQ(choice.Video < 0 ? -1 : choice.Video, c.expectVideo);
    EXPECT_EQ(choice.Audio < 0 ? -1 : choice.Audio, c.expectAudio);
    EXPECT_EQ(choice.Subtitle < 0 ? -1 : choice.Subtitle, c.expectSubtitle);
    // Nothing is read until a decoder opens its stream.
    for (unsigned i = 0; i < ic_->nb_streams; ++i)
      EXPECT_EQ(ic_->streams[i]->discard, AVDISCARD_ALL) << "stream " << i;
  }
}

// A specifier that matches nothing is reported, and only its type goes
// without a stream.
TEST_F(StreamChoiceTest, SpecifierWithoutMatchLeavesOnlyItsTypeEmpty) {
  // Must exist before ChooseStreams is called, so that the message is captured.
  TLogCapture log;
  TStreamChoiceSettings settings;
  // Asks for the sixth subtitle stream, counting from zero, while the file has just one, stream 3.
  // The choice does not fall back to that one.
  settings.Specifiers[AVMEDIA_TYPE_SUBTITLE] = "s:5";
  const TStreamChoice choice = ChooseStreams(ic_, settings, nullptr);
  EXPECT_LT(choice.Subtitle, 0);
  EXPECT_EQ(choice.Video, 0);
  EXPECT_EQ(choice.Audio, 1);
  EXPECT_TRUE(log.Contains(llError, "Stream specifier s:5 does not match any subtitle stream"));
}
