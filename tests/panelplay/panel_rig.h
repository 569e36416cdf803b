#pragma once
// What the panel player's window tests share: the real TfrmPlayer on an X
// server of the test's own, opened through its memory-access path, and
// readings of its video panel and message log.
//
// Threads: the test's main thread only; WaitUntil serves the player's
// main-thread events and Qt's.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/player_frm.h"
#include "tests/support/window_support.h"

// 8 s of one grey picture (luma 128) with a tone.
inline std::string GreyClip() {
  return MakeMedia("panel_grey.mkv",
                   "-f lavfi -i color=c=0x808080:s=320x240:r=25:d=8 "
                   "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=8 "
                   "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le");
}

inline int Luma(const TRGB& c) { return (c.R * 299 + c.G * 587 + c.B * 114) / 1000; }

class PanelPlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(EnsureXServer(), "");
    QtApp();
    ASSERT_TRUE(TVideoWidget::NativeWindowsAvailable()) << "Qt does not run on X11";
    ASSERT_TRUE(TestDisplayOpen());
    form_ = std::make_unique<TfrmPlayer>();
    form_->RIZovedi->SetAudioDriver("dummy");
    form_->show();
    ASSERT_TRUE(WaitUntil([&] {
      const TWindowInfo info = WindowInfo(form_->Panel1->Handle());
      return info.Viewable && info.Width == form_->Panel1->width();
    })) << "panel " << WindowInfo(form_->Panel1->Handle()).Width << " viewable "
        << WindowInfo(form_->Panel1->Handle()).Viewable << ", Qt " << form_->Panel1->width()
        << ", window viewable " << WindowInfo(form_->winId()).Viewable;
  }

  void TearDown() override {
    form_.reset();
    ReleaseMessageLog();
  }

  TfrmPlayer& Form() { return *form_; }
  TRIZovedi& Player() { return *form_->RIZovedi; }

  // Serves `file` through the memory path (as sample.flv would be) by
  // pressing Open, and waits until a picture is on screen (with
  // waitForPicture) or playback runs.
  void OpenByButton(const std::string& file, bool waitForPicture = true) {
    ASSERT_FALSE(file.empty());
    Form().SampleFile = file;
    Form().btnOpen->click();
    if (waitForPicture)
      ASSERT_TRUE(WaitUntil([&] { return DisplayedPts() >= 0; })) << LogText();
    else
      ASSERT_TRUE(WaitUntil([&] { return Player().PlayState() == psPlay; })) << LogText();
  }

  // The pts (µs) of the picture on screen, -1 when none.
  int64_t DisplayedPts() {
    int64_t pts = -1;
    Player().GetCurrentFrame(pts);
    return pts;
  }

  std::string LogText() {
    return MessageLogCreated() ? frmMsgLog()->mmoLog->toPlainText().toStdString() : "";
  }

  static int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++count;
    return count;
  }

  // The first word of a drop-down list's entry ("Audio#1" of "Audio#1 aac").
  static QString Head(const QString& entry) { return entry.section(' ', 0, 0); }

  // Chooses the entry `text` (or the one starting with "text ") in a
  // drop-down list as the user would.
  static void Choose(QComboBox* list, const QString& text) {
    int index = list->findText(text);
    for (int i = 0; i < list->count() && index < 0; ++i)
      if (Head(list->itemText(i)) == text) index = i;
    ASSERT_GE(index, 0) << text.toStdString();
    list->setCurrentIndex(index);
    emit list->activated(index);
  }

  uintptr_t PanelWindow() { return Form().Panel1->Handle(); }

  std::unique_ptr<TfrmPlayer> form_;
};
