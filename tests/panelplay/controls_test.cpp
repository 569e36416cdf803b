// Speed, level meters, full screen, key handling and the message log's
// check box.

#include <QKeyEvent>

#include "tests/panelplay/panel_rig.h"

namespace {

// 4 s of a 1 kHz stereo tone: left at a quarter and right at three
// quarters of full scale for 2 s, then the other way round.
std::string LevelTone() {
  return MakeMedia("panel_levels.wav",
                   "-f lavfi -i \"aevalsrc=exprs='if(lt(t,2),0.25,0.75)*sin(2*PI*1000*t)|"
                   "if(lt(t,2),0.75,0.25)*sin(2*PI*1000*t)':s=44100:d=4\" -c:a pcm_s16le");
}

}  // namespace

TEST_F(PanelPlayTest, SpeedSliderSetsSpeedSyncAndLabel) {
  OpenByButton(ColourClip(320, 240, 25));
  Form().trbSpeed->setValue(100);
  EXPECT_EQ(Form().lblSpeed->text(), "Playback Speed 1600%");
  EXPECT_DOUBLE_EQ(Player().PlaybackSpeed(), 16.0);
  EXPECT_EQ(Player().SyncType(), 2);
  Form().trbSpeed->setValue(-100);
  EXPECT_EQ(Form().lblSpeed->text(), "Playback Speed 6%");
  EXPECT_DOUBLE_EQ(Player().PlaybackSpeed(), 0.0625);
  Form().btnSpeed->click();
  EXPECT_EQ(Form().trbSpeed->value(), 0);
  EXPECT_EQ(Form().lblSpeed->text(), "Playback Speed 100%");
  EXPECT_EQ(Player().SyncType(), 0);  // the audio clock leads again
}

// The bars follow each channel's level as the tone changes.
TEST_F(PanelPlayTest, LevelMetersFollowTheTonesLevel) {
  OpenByButton(LevelTone(), false);
  auto showing = [&](int left, int right) {
    return std::abs(Form().prbLeft->value() - left) <= 3 &&
           std::abs(Form().prbRight->value() - right) <= 3;
  };
  EXPECT_TRUE(WaitUntil([&] { return showing(25, 75); }, 10000))
      << Form().prbLeft->value() << " " << Form().prbRight->value();
  EXPECT_TRUE(WaitUntil([&] { return showing(75, 25); }, 10000))
      << Form().prbLeft->value() << " " << Form().prbRight->value();
  Form().chkAudioHook->setChecked(false);
  EXPECT_EQ(Form().prbLeft->value(), 0);
  EXPECT_EQ(Form().prbRight->value(), 0);
  EXPECT_FALSE(Player().AudioHook());
}

// Full screen leaves only the video panel, filling the window; Escape
// brings every control back where it was.
TEST_F(PanelPlayTest, FullScreenHidesTheControlsAndEscapeBringsThemBack) {
  const QRect panelBefore = Form().Panel1->geometry();
  Form().chkFullScreen->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return Form().Panel1->geometry() == Form().rect(); }));
  EXPECT_GT(Form().width(), 795);  // the monitor's size (1280x1024)
  for (QWidget* child : Form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_EQ(child->isVisible(), child == Form().Panel1) << child->objectName().toStdString();
  EXPECT_TRUE(WaitUntil([&] {
    const TWindowInfo info = WindowInfo(PanelWindow());
    return info.Width == Form().width() && info.Height == Form().height();
  }));

  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Form().btnOpen, &escape);
  EXPECT_FALSE(Form().chkFullScreen->isChecked());
  ASSERT_TRUE(WaitUntil([&] { return Form().Panel1->geometry() == panelBefore; }))
      << Form().Panel1->width() << "x" << Form().Panel1->height();
  for (QWidget* child : Form().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    EXPECT_TRUE(child->isVisible()) << child->objectName().toStdString();
}

// Closing the log window unchecks "Message Log ..."; checking it again
// shows the same lines.
TEST_F(PanelPlayTest, ClosingTheLogWindowUnchecksItsBoxAndKeepsTheLines) {
  AddLogMessage("first line", false);
  EXPECT_FALSE(frmMsgLog()->isVisible());
  Form().chkMsgLog->setChecked(true);
  ASSERT_TRUE(WaitUntil([&] { return frmMsgLog()->isVisible(); }));
  EXPECT_EQ(frmMsgLog()->x(), Form().frameGeometry().left());
  EXPECT_EQ(frmMsgLog()->frameGeometry().top(),
            Form().frameGeometry().top() + Form().frameGeometry().height());
  EXPECT_TRUE(frmMsgLog()->close());
  EXPECT_FALSE(Form().chkMsgLog->isChecked());
  EXPECT_FALSE(frmMsgLog()->isVisible());
  AddLogMessage("second line", false);
  // A shown message checks the box, which shows the window once.
  AddLogMessage("an error", true);
  EXPECT_TRUE(Form().chkMsgLog->isChecked());
  EXPECT_TRUE(frmMsgLog()->isVisible());
  const std::string log = LogText();
  EXPECT_NE(log.find("first line\nsecond line\nan error"), std::string::npos) << log;
}
