// TfrmPlayer: the component events — position, states, the library log,
// the level meters and the two picture hooks.

#include <QApplication>
#include <QPainter>
#include <QTimer>

#include <cstdio>

#include "apps/common/picture_adjust.h"
#include "apps/panelplay/desktop_window.h"
#include "apps/panelplay/gui_thread.h"
#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/peak_levels.h"
#include "apps/panelplay/player_frm.h"
#include "mediasuite/media_info.h"

void TfrmPlayer::BindComponentEvents() {
  // Notification events come on the main thread, or on a worker while the
  // main thread waits for the player: widget work goes through OnGuiThread.
  RIZovedi->OnFileOpen = [this](TFFBasePlayer*, int64_t duration, int frameWidth, int frameHeight,
                                int& screenWidth, int& screenHeight) {
    AnswerScreenSize(screenWidth, screenHeight);
    // Read while the input is certainly open; shown on the main thread.
    TFileOpenReport report = ReadFileOpenReport(duration, frameWidth, frameHeight);
    OnGuiThread(this, [this, report] { RIZovediFileOpen(report); });
  };
  RIZovedi->OnPosition = [this](TFFBasePlayer*, int64_t pts) {
    OnGuiThread(this, [this, pts] { RIZovediPosition(pts); });
  };
  RIZovedi->OnState = [this](TFFBasePlayer*, TPlayState state) {
    OnGuiThread(this, [this, state] { RIZovediState(state); });
  };
  RIZovedi->OnOpenFailed = [this](TFFBasePlayer*) {
    OnGuiThread(this, [this] { RIZovediOpenFailed(); });
  };
  RIZovedi->OnAudioHook = [this](TFFBasePlayer*, int64_t, uint8_t* samples, int size, int,
                                 int channels) { RIZovediAudioHook(samples, size, channels); };
  RIZovedi->OnFrameHook = [this](TFFBasePlayer*, AVPicture* picture, int, int width, int height,
                                 int64_t) { RIZovediFrameHook(picture, width, height); };
  RIZovedi->OnVideoHook = [this](TFFBasePlayer*, TBitmap* bitmap, int64_t pts, bool&) {
    RIZovediVideoHook(bitmap, pts);
  };
  FFLogger->OnLog = [this](const TFFBaseComponent*, int, TLogLevel level,
                            const std::string& message) {
    Log(message, level == llPanic || level == llFatal || level == llError);
  };
  // The adapter's handlers answer the player at once (the main thread is
  // blocked meanwhile when they run on the read thread); only their log
  // lines wait for the main thread.
  MAA->OnOpen = [this](TCustomEventStream*, void*, const std::string& privateData, int) {
    return MAAOpen(privateData);
  };
  MAA->OnClose = [this](TCustomEventStream*) { MAAClose(); };
  MAA->OnRead = [this](TCustomEventStream*, void* buffer, int count) {
    return MAARead(buffer, count);
  };
  MAA->OnWrite = [](TCustomEventStream*, const void*, int) { return -1; };  // no writing
  MAA->OnSeek = [this](TCustomEventStream*, int64_t offset, TSeekOrigin origin) {
    return MAASeek(offset, origin);
  };
}

void TfrmPlayer::Log(const std::string& text, bool show) {
  OnGuiThread(this, [text, show] { AddLogMessage(text, show); });
}

void TfrmPlayer::UnbindComponentEvents() {
  RIZovedi->OnPosition = nullptr;
  RIZovedi->OnState = nullptr;
  RIZovedi->OnFrameHook = nullptr;
  RIZovedi->OnVideoHook = nullptr;
  RIZovedi->OnAudioHook = nullptr;
  FFLogger->OnLog = nullptr;
  MAA->OnRead = nullptr;
  MAA->OnSeek = nullptr;
  MAA->OnClose = nullptr;
}

// ---- Position and states (main thread) ----

void TfrmPlayer::RIZovediPosition(int64_t pts) {
  lblCurrentPTS->setText(QString::fromStdString(FormatTimestamp(pts)));
  if (pts < 0 || Duration <= 0) return;
  const int64_t maximum = TrackBar1->maximum();
  TrackBar1->SetSelEnd(static_cast<int>(maximum * pts / Duration));
  if (PositionUpdating || (IsMouseButtonDown() && TrackBar1->hasFocus())) return;
  PositionUpdating = true;
  TrackBar1->setValue(static_cast<int>(maximum * pts / Duration));
  PositionUpdating = false;
}

void TfrmPlayer::RIZovediState(TPlayState state) {
  static const char* const kNames[] = {"Play", "Pause", "Resume", "Step", "Stop", "End"};
  if (state >= psPlay && state <= psEnd) AddLogMessage(kNames[state], false);
  switch (state) {
    case psPlay:
    case psResume:
      if (chkStayOnTop->isChecked()) SetStayOnTopStyle(true);
      break;
    case psPause:
    case psStep:
      SetStayOnTopStyle(false);
      break;
    case psStop:
      SetStayOnTopStyle(false);
      // A playback that ended on an error (nothing could be decoded, a read
      // that kept failing) is no normal end.
      if (AutoExit && !RIZovedi->LastErrorMessage().empty()) {
        std::fprintf(stderr, "panelplay: %s\n", RIZovedi->LastErrorMessage().c_str());
        QuitForAutoExit(1);
      }
      // The last picture goes: the target is drawn again at once.
      if (const uintptr_t target = RIZovedi->ScreenHandle()) {
        InvalidateWindow(target);
        if (RenderControl) RenderControl->repaint();
      }
      // An open that replaced the playback draws into the panel again.
      if (!open_in_progress_ && RIZovedi->PlayState() == psStop) Panel1->SetVideoShown(false);
      break;
    case psEnd:
      if (AutoExit) {
        QuitForAutoExit(0);
        break;
      }
      RIZovedi->Pause();
      RIZovedi->Seek(0, sfBackward, false);
      break;
  }
}

void TfrmPlayer::QuitForAutoExit(int code) {
  if (AutoExit) QTimer::singleShot(0, qApp, [code] { QCoreApplication::exit(code); });
}

// ---- Level meters ----

void TfrmPlayer::RIZovediAudioHook(uint8_t* samples, int size, int channels) {
  const TPeakLevels peaks = PeakLevels(samples, size, channels);
  left_peak_.store(MeterPosition(peaks.Left), std::memory_order_relaxed);
  right_peak_.store(MeterPosition(peaks.Right), std::memory_order_relaxed);
}

void TfrmPlayer::MoveLevelBars() {
  if (!chkAudioHook->isChecked()) return;
  const int left = left_peak_.load(std::memory_order_relaxed);
  const int right = right_peak_.load(std::memory_order_relaxed);
  if (left == prbLeft->value() && right == prbRight->value()) return;
  prbLeft->setValue(left);
  prbRight->setValue(right);
  ++meter_updates_;
}

// ---- Picture hooks ----

void TfrmPlayer::RIZovediFrameHook(AVPicture* picture, int width, int height) {
  if (!RIZovedi->FrameHook() || !picture || !picture->data[0]) return;
  TRect area;
  {
    std::lock_guard<std::mutex> guard(selection_lock_);
    RIZovedi->ScreenRectToVideoRect(selection_, area);
  }
  area.Right = std::min(area.Right, width);
  area.Bottom = std::min(area.Bottom, height);
  if (area.Left < 0 || area.Top < 0 || area.Left >= area.Right || area.Top >= area.Bottom) return;
  const int stride = picture->linesize[0];
  AdjustBrightnessContrastInPlace(picture->data[0] + stride * area.Top + area.Left, stride,
                                  area.Right - area.Left, area.Bottom - area.Top, 20, 0);
}

void TfrmPlayer::RIZovediVideoHook(TBitmap* bitmap, int64_t pts) {
  if (!RIZovedi->VideoHook() || !bitmap || !bitmap->Bits()) return;
  const bool bits32 = bitmap->PixelFormat() == TPixelFormat::pf32bit;
  if (!bits32 && bitmap->PixelFormat() != TPixelFormat::pf24bit) return;
  // Drawn straight into the bitmap's rows (its canvas is locked meanwhile).
  QImage canvas(bitmap->Bits(), bitmap->Width(), bitmap->Height(), bitmap->Stride(),
                bits32 ? QImage::Format_RGB32 : QImage::Format_BGR888);
  QPainter painter(&canvas);
  QFont font("Tahoma");
  font.setPointSize(12);
  font.setBold(true);
  font.setUnderline(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(10, 10, canvas.width() - 10, canvas.height() - 10),
                   Qt::AlignLeft | Qt::AlignTop,
                   QString::asprintf("RIZovedi - Time Stamp: %lld", static_cast<long long>(pts)));
  painter.drawImage(QPoint(canvas.width() - 10 - icon_.width(), canvas.height() - 10 - icon_.height()),
                    icon_);
}
