// TfrmPlayer: opening media through the memory-access path, the adapter's
// handlers, and what the window learns when a file has opened.

#include <cstdio>
#include <exception>

#include <QFileDialog>
#include <QMessageBox>

#include "apps/panelplay/desktop_window.h"
#include "apps/panelplay/filter_text.h"
#include "apps/panelplay/gui_thread.h"
#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/player_frm.h"
#include "apps/panelplay/sample_stream.h"
#include "apps/panelplay/trace_budget.h"
#include "mediasuite/media_info.h"
#include "mediasuite/memory_access.h"
#include "mediasuite/base.h"

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Formats printf-style into a fixed buffer: a result longer than 1023 characters is cut there. The
// arguments travel as C varargs, so strings must come as c_str() and 64-bit values cast to match
// %lld.
template <class... Args>
std::string Format(const char* format, Args... args) {
  char text[1024];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

const char* const kOpenFilter =
    "Video/Audio/Picture Files (*.3GP *.ASF *.AVI *.AVM *.AVS *.DAT *.FLV *.MKV *.MOV *.MP4 "
    "*.MPEG *.MPG *.NSV *.OGM *.RM *.RMVB *.TP *.TS *.VOB *.WMV *.AAC *.AC3 *.APE *.DTS *.FLAC "
    "*.M4A *.MKA *.MP2 *.MP3 *.MPA *.MPC *.OFR *.OGG *.RA *.TTA *.WAV *.WMA *.BMP *.GIF *.JPEG "
    "*.JPG *.PNG);;"
    "Video Files (*.3GP *.ASF *.AVI *.AVM *.AVS *.DAT *.FLV *.MKV *.MOV *.MP4 *.MPEG *.MPG *.NSV "
    "*.OGM *.RM *.RMVB *.TP *.TS *.VOB *.WMV);;"
    "Audio Files (*.AAC *.AC3 *.APE *.DTS *.FLAC *.M4A *.MKA *.MP2 *.MP3 *.MPA *.MPC *.OFR *.OGG "
    "*.RA *.TTA *.WAV *.WMA);;"
    "Picture Files (*.BMP *.GIF *.JPEG *.JPG *.PNG);;"
    "All Files (*)";

}  // namespace

// The libraries, the memory protocol and SDL are set up only while the player reports its
// libraries as not loaded. The options are read from the controls on every press and handed over
// ahead of Open.
void TfrmPlayer::btnOpenClick() {
  if (!RIZovedi->AVLibLoaded()) {
    if (!RIZovedi->LoadAVLib(LibsFolder)) {
      AddLogMessage(RIZovedi->LastErrorMessage(), true);
      if (AutoExit) std::fprintf(stderr, "panelplay: %s\n", RIZovedi->LastErrorMessage().c_str());
      // Does nothing unless AutoExit is set; the exit is only queued, so the return below still
      // runs.
      QuitForAutoExit(1);
      return;
    }
    try {
      // The URL opened below uses this protocol, so an exception ends the click before Open is
      // reached.
      RegisterMemoryProtocol(false);
    } catch (const std::exception& error) {
      QMessageBox::critical(this, "Error", QString::fromStdString(error.what()));
      return;
    }
    // A failure here is not fatal: the device list keeps its entries and the open goes on.
    if (RIZovedi->SetupSDL()) {
      cboAudioDevice->clear();
      for (const std::string& device : RIZovedi->AudioDevices())
        cboAudioDevice->addItem(QString::fromStdString(device));
      if (cboAudioDevice->count() > 0) cboAudioDevice->setCurrentIndex(0);
    }
  }
  RIZovedi->SetDisableAudio(chkDisableAudio->isChecked());
  RIZovedi->SetDisableVideo(chkDisableVideo->isChecked());
  RIZovedi->SetDisableDisplay(chkDisableDisplay->isChecked());
  std::string filters = HueFilterDescription(Brightness, Saturation, Hue);
  if (chkWaterMark->isChecked())
    filters = WatermarkFilters(EscapeFilterPath(AppPath() + "watermark.png"), filters);
  RIZovedi->SetVideoFilters(filters);
  const uintptr_t handle = ScreenHandleForSelection();
  Panel1->SetVideoShown(RenderControl == Panel1);
  RIZovedi->SetAudioDevice(cboAudioDevice->currentText().toStdString());
  // The number in the URL is the handle of MAA's event stream; with handle 5 it begins
  // "memory:5:PrivateData". The copy in open_url_ lets RIZovediOpenFailed cut the URL from the
  // error text.
  const std::string url = open_url_ = Format(
      "memory:%lld:PrivateData - any string less than 1000 bytes for your purpose(e.g. "
      "indicating which stream to handle)",
      static_cast<long long>(MAA->EventStream()->Handle()));
  // Must be set before Open: a playback being replaced reports psStop, and RIZovediState would
  // otherwise put the panel's caption back. RIZovediFileOpen and RIZovediOpenFailed clear it.
  open_in_progress_ = true;
  RIZovedi->Open(url, handle, chkOpenPaused->isChecked());
}

// ---- Memory access ----

void TfrmPlayer::Trace(const std::string& line) {
  // The call also advances EventLogCount, so it has to run once per read or seek, even when it
  // yields nothing to log.
  if (std::optional<std::string> shown = NextTraceLine(EventLogCount, line)) Log(*shown, false);
}

// Chooses the file and makes it the adapter's current stream; returning false refuses the open.
bool TfrmPlayer::MAAOpen(const std::string& privateData) {
  // The count passes kTraceLines only once the notice has been written. Below that the budget
  // carries over: after 40 traces the next open has 60 left.
  if (EventLogCount > kTraceLines) {
    EventLogCount = 0;
    OnGuiThread(this, [] { ClearMessageLog(); });
  }
  Log("MAA open", false);
  Log("PrivateData: " + privateData, false);
  std::string file = SampleFile;
  // Only a negative size leads to the dialog. A size of 0 passes here and is refused later by
  // OpenSampleStream.
  if (FileSizeOf(file) < 0) {
    // No dialog off the main thread: the open fails.
    if (QThread::currentThread() != thread()) return false;
    const QString chosen =
        QFileDialog::getOpenFileName(this, QString(), QString(), kOpenFilter, nullptr,
                                     QFileDialog::DontUseNativeDialog);
    // A cancelled dialog refuses the open. A chosen file serves this open only, since SampleFile
    // is left unchanged.
    if (chosen.isEmpty()) return false;
    file = chosen.toStdString();
  }
  // The old stream is released first, so two files held in memory never exist side by side.
  MemoryStream.reset();
  MemoryStream = OpenSampleStream(file);
  if (!MemoryStream) Log("file error", false);
  return MemoryStream != nullptr;
}

// Once the stream is gone, MAARead and MAASeek answer -1 until another MAAOpen succeeds.
void TfrmPlayer::MAAClose() {
  Log("MAA close", false);
  MemoryStream.reset();
}

int TfrmPlayer::MAARead(void* buffer, int count) {
  if (!MemoryStream) return -1;
  // The stream's result goes back unchanged, so a short count or an error code reaches the caller
  // as it is.
  const int read = MemoryStream->Read(buffer, count);
  Trace(Format("MAA read from input stream %d -> %d", count, read));
  return read;
}

int64_t TfrmPlayer::MAASeek(int64_t offset, TSeekOrigin origin) {
  if (!MemoryStream) return -1;
  const int64_t position = MemoryStream->Seek(offset, origin);
  Trace(Format("MAA seek input stream [whence: %d] %lld -> %lld", static_cast<int>(origin),
               static_cast<long long>(offset), static_cast<long long>(position)));
  return position;
}

// ---- The file has opened ----

void TfrmPlayer::AnswerScreenSize(int& screenWidth, int& screenHeight) {
  // Reads only: the main thread runs this, or waits while a worker does.
  if (RenderControl) {
    screenWidth = RenderControl->width();
    screenHeight = RenderControl->height();
  } else if (cboScreens->currentText() == "Desktop") {
    DesktopSize(screenWidth, screenHeight);
  } else {
    screenWidth = 640;
    screenHeight = 480;
  }
}

// Collects all that the window will show into one value, so the main thread can display it later
// without going back to the decoder. The order of Lines is the order in the log.
TFileOpenReport TfrmPlayer::ReadFileOpenReport(int64_t duration, int frameWidth,
                                               int frameHeight) {
  TFileOpenReport report;
  TFFDecoder& decoder = RIZovedi->MediaInfo();
  report.Lines.push_back(decoder.FileInfo());
  report.VideoIndex = RIZovedi->VideoStreamIndex();
  report.AudioIndex = RIZovedi->AudioStreamIndex();
  report.SubtitleIndex = RIZovedi->SubtitleStreamIndex();
  AVFormatContext* context = decoder.FormatContext();
  // Without a valid video index the aspect line is simply left out.
  if (report.VideoIndex >= 0 && context &&
      report.VideoIndex < static_cast<int>(context->nb_streams)) {
    const AVCodecParameters* codec = context->streams[report.VideoIndex]->codecpar;
    float sar = 1.0f;
    // A zero on either side means no usable pixel shape, and square pixels are assumed. For
    // 720x576 with 16:15 pixels the ratio is 720 * 1.0667 / 576, logged as 1.33.
    if (codec->sample_aspect_ratio.num != 0 && codec->sample_aspect_ratio.den != 0)
      sar = static_cast<float>(codec->sample_aspect_ratio.num) /
            static_cast<float>(codec->sample_aspect_ratio.den);
    if (codec->height > 0) {
      const float ratio = static_cast<float>(codec->width) * sar / static_cast<float>(codec->height);
      report.Lines.push_back(Format("aspect ratio: %.2f", static_cast<double>(ratio)));
    }
  }
  // The duration is in microseconds: 90500000 is logged as 90.50.
  report.Lines.push_back(Format("duration: %.2f, frame size: %dx%d", duration / 1000000.0,
                                frameWidth, frameHeight));
  // "Audio#1 aac eng "Commentary" default": the index, then what the
  // track is.
  for (const TTrackInfo& track : RIZovedi->Tracks()) {
    QString text;
    // The "Kind#index" head must stay first, with a blank after it, because FillStreamLists finds
    // entries by it.
    if (track.Kind == tkVideo) text = QString::asprintf("Video#%d", track.Index);
    else if (track.Kind == tkAudio) text = QString::asprintf("Audio#%d", track.Index);
    else if (track.Kind == tkSubtitle) text = QString::asprintf("Subtitle#%d", track.Index);
    else continue;
    for (const std::string& part : {track.Codec, track.Language})
      if (!part.empty()) text += " " + QString::fromStdString(part);
    if (!track.Title.empty()) text += " \"" + QString::fromStdString(track.Title) + "\"";
    if (track.Default) text += " default";
    if (track.Forced) text += " forced";
    if (track.Kind == tkVideo) report.Video.push_back(text);
    else if (track.Kind == tkAudio) report.Audio.push_back(text);
    else report.Subtitle.push_back(text);
  }
  report.Duration = duration;
  return report;
}

void TfrmPlayer::RIZovediFileOpen(const TFileOpenReport& report) {
  open_in_progress_ = false;
  for (const std::string& line : report.Lines) AddLogMessage(line, false);
  Duration = report.Duration;
  lblDuration->setText(QString::fromStdString(FormatTimestamp(report.Duration)));
  lblCurrentPTS->setText("N/A");
  TrackBar1->setTickInterval(5);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  // One step is about one pixel of the bar. RIZovediPosition scales into this range: with width
  // 400 and a 60 s file, 15 s lands on 400 * 15 / 60 = 100. The lower bound of 1 keeps the range
  // from being empty.
  TrackBar1->setMaximum(std::max(1, TrackBar1->width()));
  TrackBar1->SetSelStart(0);
  TrackBar1->SetSelEnd(0);
  // With no known duration RIZovediPosition never moves the bar, so the knob is hidden.
  TrackBar1->SetSliderVisible(report.Duration > 0);
  PositionUpdating = true;
  TrackBar1->setValue(0);
  PositionUpdating = false;
  FillStreamLists(report);
}

void TfrmPlayer::FillStreamLists(const TFileOpenReport& report) {
  for (QComboBox* list : {cboVideo, cboAudio, cboSubtitle}) {
    // Keeps the refill and the selections below from being signalled as if the user had picked a
    // stream.
    list->blockSignals(true);
    list->clear();
  }
  cboVideo->addItems(report.Video);
  cboAudio->addItems(report.Audio);
  cboSubtitle->addItems(report.Subtitle);
  cboVideo->setEnabled(cboVideo->count() >= 2 && report.VideoIndex >= 0);
  // An entry starts with its "Kind#index".
  auto entryOf = [](QComboBox* list, const char* kind, int index) {
    const QString head = QString::asprintf("%s#%d", kind, index);
    for (int i = 0; i < list->count(); ++i) {
      const QString text = list->itemText(i);
      // The blank matters: "Audio#1" must not match "Audio#10 aac".
      if (text == head || text.startsWith(head + " ")) return i;
    }
    // As a combo box index, -1 leaves nothing selected.
    return -1;
  };
  cboVideo->setCurrentIndex(entryOf(cboVideo, "Video", report.VideoIndex));
  cboAudio->setEnabled(cboAudio->count() >= 2 && report.AudioIndex >= 0);
  cboAudio->setCurrentIndex(entryOf(cboAudio, "Audio", report.AudioIndex));
  // One subtitle track is enough, because the "Subtitle#-1" entry added below makes a second
  // choice.
  cboSubtitle->setEnabled(cboSubtitle->count() >= 1 && report.VideoIndex >= 0);
  if (cboSubtitle->isEnabled()) {
    // Inserted before the lookup, so a SubtitleIndex of -1 selects this entry.
    cboSubtitle->insertItem(0, "Subtitle#-1");
    cboSubtitle->setCurrentIndex(entryOf(cboSubtitle, "Subtitle", report.SubtitleIndex));
  }
  for (QComboBox* list : {cboVideo, cboAudio, cboSubtitle}) list->blockSignals(false);
}

void TfrmPlayer::RIZovediOpenFailed() {
  const std::string error = RIZovedi->LastErrorMessage();
  AddLogMessage(error, true);
  open_in_progress_ = false;
  // A playback that is not stopped keeps the panel.
  if (RIZovedi->PlayState() == psStop) Panel1->SetVideoShown(false);
  if (AutoExit) {
    // The file the user named, not the memory URL it was served through.
    const std::string prefix = open_url_ + ": ";
    // The prefix is cut only when the error really starts with it; otherwise the whole message is
    // printed.
    const std::string reason =
        error.compare(0, prefix.size(), prefix) == 0 ? error.substr(prefix.size()) : error;
    std::fprintf(stderr, "panelplay: %s: %s\n", SampleFile.c_str(), reason.c_str());
  }
  QuitForAutoExit(1);
}
