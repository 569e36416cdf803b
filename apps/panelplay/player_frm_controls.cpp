// TfrmPlayer: the handlers of the controls (main thread).

#include <cmath>
#include <iterator>

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QScreen>
#include <QUrl>

#include "apps/panelplay/desktop_window.h"
#include "apps/panelplay/filter_text.h"
#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/playback_speed.h"
#include "apps/panelplay/player_frm.h"
#include "apps/panelplay/web_site_query.h"
#include "mediasuite/base.h"
#include "mediasuite/sdl_player.h"

namespace {

// The number after the first "#" of `text` (up to the next space); false
// without one.
bool StreamNumber(const QString& text, int& number) {
  const int hash = text.indexOf('#');
  if (hash < 0) return false;
  bool ok = false;
  number = text.mid(hash + 1).section(' ', 0, 0).toInt(&ok);
  return ok;
}

}  // namespace

bool TfrmPlayer::IsMouseButtonDown() const {
  return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

// ---- Transport ----

void TfrmPlayer::btnPauseClick() { RIZovedi->TogglePause(); }
void TfrmPlayer::btnStepClick() { RIZovedi->StepToNextFrame(); }
void TfrmPlayer::btnStopClick() { RIZovedi->Stop(true); }

void TfrmPlayer::TrackBar1Change() {
  if (PositionUpdating || IsMouseButtonDown()) return;
  const int maximum = TrackBar1->maximum();
  if (maximum <= 0 || Duration <= 0) return;  // no slider without a duration
  RIZovedi->Seek(Duration * TrackBar1->value() / maximum, 0, false);
}

// ---- Render target ----

uintptr_t TfrmPlayer::ScreenHandleForSelection() {
  const QString text = cboScreens->currentText();
  RenderControl = FindWindowedControl(text);
  if (RenderControl) {
    const uintptr_t handle = RenderControl->winId();
    // Only the video panel reports its size itself.
    if (RenderControl != Panel1)
      RIZovedi->WindowResized(handle, RenderControl->width(), RenderControl->height());
    return handle;
  }
  if (text == "Desktop") return FindDesktopWindow();
  return 0;
}

void TfrmPlayer::cboScreensChange() {
  QWidget* before = RenderControl;
  const uintptr_t handle = ScreenHandleForSelection();
  const bool playing = open_in_progress_ || RIZovedi->PlayState() != psStop;
  if (RenderControl == Panel1 && playing) Panel1->SetVideoShown(true);
  RIZovedi->SetScreenHandle(handle);
  // The panel the video left shows its caption, not the last picture.
  if (RenderControl != Panel1) Panel1->SetVideoShown(false);
  // The control the video left is Qt's to draw again.
  if (before && before != RenderControl && before != Panel1) before->update();
}

// ---- Streams ----

void TfrmPlayer::SwitchStream(QComboBox* list, void (TFFBasePlayer::*setIndex)(int32_t)) {
  int number = 0;
  if (!StreamNumber(list->currentText(), number)) return;
  (RIZovedi.get()->*setIndex)(number);
  // Flushes the queues at the current position.
  RIZovedi->Seek(RIZovedi->CurrentPTS(), 0, false);
}

void TfrmPlayer::cboVideoChange() { SwitchStream(cboVideo, &TFFBasePlayer::SetVideoStreamIndex); }
void TfrmPlayer::cboAudioChange() { SwitchStream(cboAudio, &TFFBasePlayer::SetAudioStreamIndex); }
void TfrmPlayer::cboSubtitleChange() {
  SwitchStream(cboSubtitle, &TFFBasePlayer::SetSubtitleStreamIndex);
}

// ---- Picture ----

void TfrmPlayer::cboAspectRatioChange() {
  static const float kRatios[] = {0.0f, -1.0f, 4.0f / 3.0f, 16.0f / 9.0f, 1.85f, 2.35f};
  const int item = cboAspectRatio->currentIndex();
  if (item >= 0 && item < static_cast<int>(std::size(kRatios)))
    RIZovedi->SetAspectRatio(kRatios[item]);
}

void TfrmPlayer::chkVerticalFlipClick() { RIZovedi->SetVerticalFlip(chkVerticalFlip->isChecked()); }
void TfrmPlayer::chkFrameHookClick() { RIZovedi->SetFrameHook(chkFrameHook->isChecked()); }
void TfrmPlayer::chkVideoHookClick() { RIZovedi->SetVideoHook(chkVideoHook->isChecked()); }
void TfrmPlayer::cboShowModeChange() { RIZovedi->SetShowMode(cboShowMode->currentIndex()); }

void TfrmPlayer::SendHueCommand(const char* command, float value) {
  // The result is not checked: without a running graph nothing happens, and
  // the stored value seeds the next open.
  RIZovedi->SendVideoFilterCommand("hue", command, SingleText(value), 0);
}

void TfrmPlayer::trbBrightnessChange() {
  Brightness = static_cast<float>(trbBrightness->value() / 10.0);
  SendHueCommand("b", Brightness);
}

void TfrmPlayer::trbSaturationChange() {
  Saturation = static_cast<float>(trbSaturation->value() / 10.0);
  SendHueCommand("s", Saturation);
}

void TfrmPlayer::trbHueChange() {
  Hue = static_cast<float>(trbHue->value() / 100.0 * M_PI);
  SendHueCommand("H", Hue);
}

void TfrmPlayer::btnBrightnessClick() { trbBrightness->setValue(0); }
void TfrmPlayer::btnSaturationClick() { trbSaturation->setValue(10); }
void TfrmPlayer::btnHueClick() { trbHue->setValue(0); }

// ---- Speed and sound ----

void TfrmPlayer::trbSpeedChange() {
  if (IsMouseButtonDown()) return;
  const int position = trbSpeed->value();
  if (position != 0) {
    const double speed = SpeedForPosition(position);
    RIZovedi->SetPlaybackSpeed(speed);
    RIZovedi->SetSyncType(2);  // external clock
    lblSpeed->setText(QString::fromStdString(SpeedLabel(speed)));
  } else {
    RIZovedi->SetSyncType(0);  // audio master
    RIZovedi->Seek(RIZovedi->CurrentPTS(), 0, false);
    lblSpeed->setText("Playback Speed 100%");
  }
}

void TfrmPlayer::btnSpeedClick() { trbSpeed->setValue(0); }

void TfrmPlayer::chkMuteClick() { RIZovedi->SetMute(chkMute->isChecked()); }

void TfrmPlayer::trbAudioVolumeChange() {
  RIZovedi->SetAudioVolume(trbAudioVolume->maximum() - trbAudioVolume->value());
}

void TfrmPlayer::chkAudioHookClick() {
  RIZovedi->SetAudioHook(chkAudioHook->isChecked());
  left_peak_.store(0, std::memory_order_relaxed);
  right_peak_.store(0, std::memory_order_relaxed);
  prbLeft->setValue(0);
  prbRight->setValue(0);
}

// ---- Window ----

void TfrmPlayer::SetStayOnTopStyle(bool on) { SetStayOnTop(winId(), on); }

void TfrmPlayer::chkStayOnTopClick() {
  SetStayOnTopStyle(chkStayOnTop->isChecked() && !RIZovedi->Paused());
}

void TfrmPlayer::chkMsgLogClick() { ShowMessageLog(chkMsgLog->isChecked()); }

void TfrmPlayer::Panel1DblClick() { chkFullScreen->setChecked(!chkFullScreen->isChecked()); }

void TfrmPlayer::SetFormFullScreen(bool on) {
  if (on) {
    saved_window_bounds_ = geometry();
    SetStayOnTop(winId(), true);
    showFullScreen();
    // Without a window manager nobody else gives the window the monitor.
    // With one, the manager does (borderless); a geometry set here would
    // make it a normal, decorated window of the monitor's size again.
    if (!WindowManagerRunning())
      if (QScreen* monitor = screen()) setGeometry(monitor->geometry());
  } else {
    SetStayOnTop(winId(), false);
    showNormal();
    setGeometry(saved_window_bounds_);
  }
}

void TfrmPlayer::chkFullScreenClick() {
  const bool full = chkFullScreen->isChecked();
  if (full == panel_full_) return;
  // The panel's place is settled before the window changes size, so that
  // the layout the resize runs puts it where it belongs in the new state
  // (leaving: at its saved place, never once more over the whole window).
  if (full) saved_panel_bounds_ = Panel1->geometry();
  panel_full_ = full;
  if (!full) Panel1->setGeometry(saved_panel_bounds_);
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (child->objectName() != "Panel1") child->setVisible(!full);
  SetFormFullScreen(full);
  LayOut();
  WaitWhileServing([] { return false; }, 10, 10, true);
}

// ---- Capture and web site ----

QImage TfrmPlayer::CapturedImage() {
  TBitmap* frame = RIZovedi->CaptureFrame();
  if (!frame) return QImage();
  std::lock_guard<TCanvas> canvas(frame->Canvas());
  if (frame->Width() <= 0 || !frame->Bits()) return QImage();
  if (frame->PixelFormat() == TPixelFormat::pf32bit)
    return QImage(frame->Bits(), frame->Width(), frame->Height(), frame->Stride(),
                  QImage::Format_RGB32)
        .copy();
  if (frame->PixelFormat() == TPixelFormat::pf24bit)
    return QImage(frame->Bits(), frame->Width(), frame->Height(), frame->Stride(),
                  QImage::Format_BGR888)
        .copy();
  return QImage();
}

bool TfrmPlayer::SaveCapture(const QImage& picture, const std::string& fileName) {
  const QString name = QString::fromStdString(fileName);
  const bool bmp = name.endsWith(".bmp", Qt::CaseInsensitive);
  QImageWriter writer(name, bmp ? "bmp" : "jpeg");
  if (writer.write(picture)) return true;
  AddLogMessage("Capture: " + writer.errorString().toStdString(), true);
  return false;
}

bool TfrmPlayer::CaptureToFile(const std::string& fileName) {
  const QImage picture = CapturedImage();
  return !picture.isNull() && SaveCapture(picture, fileName);
}

void TfrmPlayer::btnCaptureClick() {
  const QImage picture = CapturedImage();
  if (picture.isNull()) return;  // no picture yet
  QString selected;
  const QString name = QFileDialog::getSaveFileName(
      this, QString(), QString(), "Bitmaps (*.bmp);;JPEG Image File (*.jpg *.jpeg)", &selected,
      QFileDialog::DontUseNativeDialog);
  if (name.isEmpty()) return;
  QString file = name;
  if (QFileInfo(file).suffix().isEmpty()) file += selected.startsWith("JPEG") ? ".jpg" : ".bmp";
  SaveCapture(picture, file.toStdString());
}

void TfrmPlayer::btnWebSiteClick() {
  const std::string program = QCoreApplication::applicationFilePath().toStdString();
  const std::string address = AddressToOpen(web_address_) + WebSiteQuery(program);
  QDesktopServices::openUrl(QUrl(QString::fromStdString(address)));
}
