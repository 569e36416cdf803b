// Opening through the memory-access path, its traces in the message log,
// the stream lists and switching, and a libraries folder that cannot be
// loaded.

#include <filesystem>
#include <fstream>

#include "apps/panelplay/trace_budget.h"
#include "tests/engine/audio_measure.h"
#include "tests/panelplay/panel_rig.h"

namespace {

// 8 s of detailed 640x360 pictures at a high rate: about 4 MB, so playing
// it takes well over 100 reads.
std::string BigClip() {
  return MakeMedia("panel_big.mkv",
                   "-f lavfi -i testsrc2=size=640x360:rate=25:duration=8 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=8 "
                   "-c:v libx264 -preset ultrafast -b:v 4M -pix_fmt yuv420p -c:a pcm_s16le");
}

// 6 s: one video stream, two audio streams (500 Hz and 1500 Hz, mono
// 44.1 kHz) and a text subtitle stream: stream indices 0, 1, 2 and 3.
std::string TwoAudioStreamsAndSubtitles() {
  const std::string dir = std::string(TEST_BINARY_DIR) + "/util_media";
  std::filesystem::create_directories(dir);
  const std::string srt = dir + "/panel_subtitles.srt";
  std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:05,000\nHello\n\n";
  return MakeMedia("panel_two_audio_subtitle.mkv",
                   "-f lavfi -i color=c=blue:s=320x240:r=25:d=6 "
                   "-f lavfi -i sine=frequency=500:sample_rate=44100:duration=6 "
                   "-f lavfi -i sine=frequency=1500:sample_rate=44100:duration=6 -i '" + srt +
                       "' -map 0:v -map 1:a -map 2:a -map 3:s -c:v libx264 -preset ultrafast "
                       "-pix_fmt yuv420p -c:a pcm_s16le -c:s srt");
}

}  // namespace

// Every read and seek of the player reaches the window's adapter; the log
// keeps 100 traces and one notice, and the next open starts a fresh log.
TEST_F(PanelPlayTest, OpenGoesThroughTheMemoryPathWithAtMostHundredTraces) {
  OpenByButton(BigClip());
  ASSERT_TRUE(WaitUntil([&] { return Form().EventLogCount > kTraceLines; }))
      << "only " << Form().EventLogCount << " reads and seeks";
  std::string log = LogText();
  EXPECT_EQ(Count(log, "MAA open"), 1);
  EXPECT_EQ(Count(log, "PrivateData: PrivateData - any string less than 1000 bytes for your "
                       "purpose(e.g. indicating which stream to handle)"),
            1);
  EXPECT_GT(Count(log, "MAA read from input stream 32768 -> 32768"), 0) << log;
  EXPECT_GT(Count(log, "MAA seek input stream [whence: "), 0) << log;
  EXPECT_EQ(Count(log, "MAA read from input stream") + Count(log, "MAA seek input stream"), 100);
  EXPECT_EQ(Count(log, "show only 100 event log lines..."), 1);
  EXPECT_FALSE(frmMsgLog()->isVisible());  // traces are not shown

  // A new open finds the count above 100: the log starts again.
  Player().Stop(true);
  ASSERT_TRUE(WaitUntil([&] { return Count(LogText(), "MAA close") == 1; }));
  OpenByButton(BigClip());
  log = LogText();
  EXPECT_EQ(log.rfind("MAA open", 0), 0u) << log.substr(0, 200);
  EXPECT_EQ(Count(log, "MAA close"), 0);
  ASSERT_TRUE(WaitUntil([&] { return Form().EventLogCount > kTraceLines; }));
  EXPECT_EQ(Count(LogText(), "show only 100 event log lines..."), 1);
}

// The lists follow the file; "Audio#2" makes the other tone audible and
// "Subtitle#-1" turns subtitles off.
TEST_F(PanelPlayTest, StreamListsAndSwitchingTheAudibleStream) {
  const std::string output = std::string(TEST_BINARY_DIR) + "/panel_streams_audio.raw";
  std::filesystem::remove(output);
  ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
  ::unsetenv("SDL_DISKAUDIODELAY");  // real-time pacing
  Player().SetAudioDriver("disk");
  OpenByButton(TwoAudioStreamsAndSubtitles());

  EXPECT_FALSE(Form().cboVideo->isEnabled());  // one video stream
  EXPECT_EQ(Head(Form().cboVideo->currentText()), "Video#0");
  ASSERT_TRUE(Form().cboAudio->isEnabled());
  ASSERT_EQ(Form().cboAudio->count(), 2);
  EXPECT_EQ(Head(Form().cboAudio->itemText(0)), "Audio#1");
  EXPECT_EQ(Head(Form().cboAudio->itemText(1)), "Audio#2");
  EXPECT_EQ(Head(Form().cboAudio->currentText()), "Audio#1");
  // The codec follows the index.
  EXPECT_TRUE(Form().cboAudio->itemText(0).startsWith("Audio#1 pcm_s16le"))
      << Form().cboAudio->itemText(0).toStdString();
  ASSERT_TRUE(Form().cboSubtitle->isEnabled());
  ASSERT_EQ(Form().cboSubtitle->count(), 2);
  EXPECT_EQ(Form().cboSubtitle->itemText(0), "Subtitle#-1");
  EXPECT_TRUE(Form().cboSubtitle->itemText(1).startsWith("Subtitle#3 subrip"))
      << Form().cboSubtitle->itemText(1).toStdString();
  EXPECT_EQ(Head(Form().cboSubtitle->currentText()),
            QString::asprintf("Subtitle#%d", Player().SubtitleStreamIndex()));

  auto measureFrom = [&](uintmax_t from) {
    // One second of sound after `from` (mono, 16 bits, 44.1 kHz).
    const uintmax_t until = from + 44100 * 2;
    EXPECT_TRUE(WaitUntil([&] {
      return std::filesystem::exists(output) && std::filesystem::file_size(output) >= until;
    }));
    std::vector<int16_t> samples = ReadS16File(output);
    samples = std::vector<int16_t>(samples.begin() + static_cast<long>(from / 2),
                                   samples.begin() + static_cast<long>(until / 2));
    return ToneFrequency(samples, SoundRuns(samples), 44100);
  };
  ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(output); }));
  EXPECT_NEAR(measureFrom(std::filesystem::file_size(output)), 500.0, 15.0);

  Choose(Form().cboAudio, "Audio#2");
  EXPECT_EQ(Player().AudioStreamIndex(), 2);
  // What was queued before the switch plays out first: half a second later
  // only the second stream sounds.
  const uintmax_t switched = std::filesystem::file_size(output) + 44100;
  EXPECT_NEAR(measureFrom(switched), 1500.0, 45.0);

  Choose(Form().cboSubtitle, "Subtitle#-1");
  EXPECT_EQ(Player().SubtitleStreamIndex(), -1);
  Player().Stop(true);
  ::unsetenv("SDL_DISKAUDIOFILE");
  std::filesystem::remove(output);
}

// A libraries folder whose library cannot be loaded: the loader's text is
// in the log, which is shown, and nothing opens.
TEST_F(PanelPlayTest, UnloadableLibrariesFolderShowsTheLoadersError) {
  Form().LibsFolder = BAD_LIB_DIR;
  Form().SampleFile = std::string(TEST_BINARY_DIR) + "/never_opened.mkv";
  Form().btnOpen->click();
  const std::string log = LogText();
  EXPECT_NE(log.find(std::string("Load library ") + BAD_LIB_DIR + "/libswscale.so"),
            std::string::npos)
      << log;
  EXPECT_TRUE(frmMsgLog()->isVisible());
  EXPECT_TRUE(Form().chkMsgLog->isChecked());
  EXPECT_EQ(Count(log, "MAA open"), 0);
  EXPECT_EQ(Player().PlayState(), psStop);
}
