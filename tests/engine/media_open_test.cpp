// The media open and the read loop through a whole player: the stream-probe
// event, opening on the caller's thread, the media information's lifetime,
// the start time, the end-of-input report, image sequences and stream
// switches.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/player/player_engine.h"
#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/open/stream_switch.h"
#include "engine/open/video_state.h"
#include "info/ff_decoder.h"
#include "tests/engine/media_open_media.h"
#include "tests/engine/playback_fixture.h"
#include "tests/support/log_capture.h"
#include "platform/main_thread.h"

namespace {

constexpr int64_t kSecond = 1000000;

class MediaOpenTest : public PlaybackTest {};

}  // namespace

// Raised once per open with the opened input, before probing; on the main
// thread when events go there (the waiting opener serves it) or when the
// open runs on the caller's (main) thread, else on the read thread.
TEST_F(MediaOpenTest, BeforeFindStreamInfoOncePerOpenOnTheExpectedThread) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  const struct {
    bool inMainThread, inCallerThread, wait, expectMain;
  } cases[] = {
      {true, false, true, true},
      {false, false, true, false},
      {false, true, true, true},
      {true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "events in main " << c.inMainThread << ", in caller "
                                      << c.inCallerThread << ", wait " << c.wait);
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{false};
    std::atomic<unsigned> streams{0};
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.OnBeforeFindStreamInfo = [&](TFFBasePlayer*, AVFormatContext* ic) {
      calls.fetch_add(1);
      onMain.store(IsMainThread());
      streams.store(ic ? ic->nb_streams : 0);
    };
    player.SetTriggerEventInMainThread(c.inMainThread);
    player.SetOpenInCallerThread(c.inCallerThread);
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, c.wait)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psPlay));
    EXPECT_EQ(calls.load(), 1);
    EXPECT_EQ(onMain.load(), c.expectMain);
    EXPECT_EQ(streams.load(), 2u) << "the opened input";
    player.Stop(true);
  }
}

// With the open on the caller's thread the read loop still reads, ends the
// input and reports it, waited for or not.
TEST_F(MediaOpenTest, OpenOnTheCallersThreadPlaysToTheEnd) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "waited" : "not waited");
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetOpenInCallerThread(true);
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, wait)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psEnd));
    EXPECT_GE(player.ShownPictures().size(), 20u) << "of 25 pictures";
    player.Stop(true);
    // psStop travels through the notification thread; wait for it.
    ASSERT_TRUE(recorder.WaitForState(psStop));
    EXPECT_EQ(recorder.CountState(psStop), 1);
  }
}

// The media information describes the input while it is open and never
// outlives it.
TEST_F(MediaOpenTest, MediaInformationIsDetachedBeforeTheInputCloses) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  for (bool wait : {true, false}) {
    SCOPED_TRACE(wait ? "waited" : "not waited");
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, wait)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psPlay));
    EXPECT_NE(player.MediaInfo().FormatContext(), nullptr);
    EXPECT_EQ(player.MediaInfo().StreamCount(), 2);
    player.Stop(true);
    EXPECT_EQ(player.MediaInfo().FormatContext(), nullptr);
    EXPECT_EQ(player.MediaInfo().StreamCount(), -1);
  }
}

// A start position past the end is only a warning: the open succeeds and
// the end is reported.
TEST_F(MediaOpenTest, StartTimeBeyondTheEndStillOpens) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetStartTime(100 * kSecond);
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
  ASSERT_TRUE(recorder.WaitForState(psEnd));
  player.Stop(true);
}

// A name that does not fit the video state's field is refused, not cut to
// the name of another file.
// The refusal reaches OnOpenFailed as well, waited for or not.
TEST_F(MediaOpenTest, FileNameLongerThanTheFieldIsRefused) {
  for (const bool waitForOpen : {true, false}) {
    SCOPED_TRACE(waitForOpen ? "waited" : "background");
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    EXPECT_FALSE(player.OpenMedia("/" + std::string(kFileNameUnits, 'a'), 0, false, waitForOpen));
    EXPECT_EQ(player.LastErrorMessage(), "The file name is too long.");
    EXPECT_EQ(recorder.OpenFailures(), 1);
    EXPECT_EQ(EngineOf(player).CurrentVideoState(), nullptr);
    EXPECT_FALSE(player.Opening());
  }
}

// A successful open clears the text a failed (or cancelled) open left, and
// Opening() tells an application whether an open is still pending.
TEST_F(MediaOpenTest, SuccessfulOpenClearsTheLastErrorAndOpeningTellsAPendingOpen) {
  const std::string clip = AVClip1s();
  ASSERT_FALSE(clip.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  EXPECT_FALSE(player.OpenMedia("/nonexistent/media_open.mkv", 0, false, true));
  EXPECT_FALSE(player.LastErrorMessage().empty());
  EXPECT_FALSE(player.Opening());
  ASSERT_TRUE(player.OpenMedia(clip, 0, false, false));
  ASSERT_TRUE(WaitUntil([&] { return recorder.FileOpens() == 1 && !player.Opening(); }));
  EXPECT_EQ(player.LastErrorMessage(), "");
  player.Stop(true);
}

// The end of the input is logged once per playback segment (a rewind starts
// a new one), not at every poll of the ended input; an image sequence ends
// without the message.
TEST_F(MediaOpenTest, EndOfInputIsLoggedOncePerSegment) {
  const std::string clip = AVClip1s();
  const std::string sequence = PictureSequence();
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(sequence.empty());
  {
    TLogCapture log;
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    player.SetEndAction(2);
    ASSERT_TRUE(player.OpenMedia(clip, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(WaitUntil([&] { return recorder.CountState(psEnd) >= 2; }));
    player.Stop(true);
    const int ends = recorder.CountState(psEnd);
    const int logged = log.Count(llInfo, "reach end of file: " + clip);
    EXPECT_GE(logged, 2);
    EXPECT_LE(logged, ends + 1) << "the segment under way may have logged its end";
  }
  {
    TLogCapture log;
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    ASSERT_TRUE(player.OpenMedia(sequence, 0, false, true)) << player.LastErrorMessage();
    ASSERT_TRUE(recorder.WaitForState(psEnd));
    EXPECT_EQ(player.ShownPictures().size(), 3u);
    player.Stop(true);
    EXPECT_EQ(log.Count(llInfo, "reach end of file"), 0);
  }
}

// Stream switches while playing: refusals keep the current stream and say
// why; subtitles may be switched off and on again.
TEST_F(MediaOpenTest, StreamSwitchesAndTheirRefusals) {
  const std::string media = AVTwoTonesSubtitles2s();
  ASSERT_FALSE(media.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(media, 0, true, true)) << player.LastErrorMessage();
  TVideoState* is = EngineOf(player).CurrentVideoState();
  ASSERT_NE(is, nullptr);
  ASSERT_EQ(player.VideoStreamIndex(), 0);
  ASSERT_EQ(player.AudioStreamIndex(), 1);
  ASSERT_EQ(player.SubtitleStreamIndex(), 3);

  const struct {
    const char* name;
    AVMediaType type;
    int index;
    bool accepted;
    const char* message;  // refusals
    int video, audio, subtitle;  // indices afterwards
  } steps[] = {
      {"index past the streams", AVMEDIA_TYPE_VIDEO, 4, false, "the stream index is invalid.", 0, 1, 3},
      {"audio set to the video stream", AVMEDIA_TYPE_AUDIO, 0, false,
       "the stream type is not matched.", 0, 1, 3},
      {"audio switched off", AVMEDIA_TYPE_AUDIO, -1, false, "the stream index is invalid.", 0, 1, 3},
      {"subtitles set to an audio stream", AVMEDIA_TYPE_SUBTITLE, 2, false,
       "the stream type is not matched.", 0, 1, 3},
      {"the current audio again", AVMEDIA_TYPE_AUDIO, 1, true, "", 0, 1, 3},
      {"the second audio track", AVMEDIA_TYPE_AUDIO, 2, true, "", 0, 2, 3},
      {"subtitles off", AVMEDIA_TYPE_SUBTITLE, -1, true, "", 0, 2, -1},
      {"subtitles on again", AVMEDIA_TYPE_SUBTITLE, 3, true, "", 0, 2, 3},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const std::string before = player.LastErrorMessage();
    EXPECT_EQ(SwitchStream(&EngineOf(player), is, step.type, step.index), step.accepted);
    EXPECT_EQ(player.LastErrorMessage(), step.accepted ? before : std::string(step.message));
    EXPECT_EQ(player.VideoStreamIndex(), step.video);
    EXPECT_EQ(player.AudioStreamIndex(), step.audio);
    EXPECT_EQ(player.SubtitleStreamIndex(), step.subtitle);
  }
  player.Stop(true);

  // Without a stream of the type there is nothing to switch from.
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  THeadlessPlayer audioOnly;
  ASSERT_TRUE(audioOnly.OpenMedia(tone, 0, true, true)) << audioOnly.LastErrorMessage();
  EXPECT_FALSE(SwitchStream(&EngineOf(audioOnly), EngineOf(audioOnly).CurrentVideoState(),
                           AVMEDIA_TYPE_VIDEO, 0));
  EXPECT_EQ(audioOnly.LastErrorMessage(), "the current stream is invalid.");
  audioOnly.Stop(true);
}

// A cover picture is a video stream of one picture: it is shown once, the
// audio plays to the end, and a seek shows it again.
TEST_F(MediaOpenTest, AttachedPictureIsShownOnceAndAgainAfterASeek) {
  const std::string media = ToneWithCover1s();
  ASSERT_FALSE(media.empty());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  ASSERT_TRUE(player.OpenMedia(media, 0, false, true)) << player.LastErrorMessage();
  ASSERT_EQ(player.VideoStreamIndex(), 1);
  ASSERT_TRUE(recorder.WaitForState(psEnd));
  auto shown = player.ShownPictures();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown.front().Width, 64);
  EXPECT_NEAR(shown.front().LumaMean, 81, 10) << "red";

  player.Seek(0, 0, true);
  ASSERT_TRUE(WaitUntil([&] { return player.ShownPictures().size() == 2; }));
  ASSERT_TRUE(WaitUntil([&] { return recorder.CountState(psEnd) == 2; }));
  EXPECT_EQ(player.ShownPictures().size(), 2u);
  player.Stop(true);
}
