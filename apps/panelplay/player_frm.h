#pragma once
// TfrmPlayer: the panel player's main window. It plays media through a
// TRIZovedi into its video panel (Panel1), onto the desktop, into a pop-up
// window or into any of its own controls, and offers transport, seeking,
// stream switching, picture settings through live filter commands, a
// watermark, playback speed, volume and level meters, show modes, full
// screen, stay-on-top, frame capture and two hook demonstrations. Every
// open goes through the memory-access path: the window's adapter (MAA)
// serves the sample file, read by the window itself, to the player.
//
// Threads:
// - Main thread: construction, every control handler, and the player's,
//   logger's and adapter's notification events (TriggerEventInMainThread
//   stays True on all three). While the main thread waits for the player
//   (a stop, an open replacing a playback) these events run on the waiting
//   worker instead: their widget work is then queued to the main thread
//   (OnGuiThread); the adapter's handlers answer at once on the worker,
//   which is safe because the main thread is blocked meanwhile.
// - Video decoder thread: RIZovediFrameHook (takes selection_lock_ to read
//   Selection) and RIZovediVideoHook (reads icon_ only, a const image).
// - Audio output thread: RIZovediAudioHook stores the peaks in atomics; a
//   main-thread timer moves the level bars from them (at most 30 times a
//   second).
// - selection_lock_ guards Selection; the mouse-move handler only tries it.
//
// Ownership: the window owns its player, logger and adapter (members) and
// its controls (Qt children). The destructor first lets the video panel go
// of the player and stops playback, so no event reaches a half-destroyed
// window.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include "apps/common/track_bar.h"
#include "apps/panelplay/video_panel.h"
#include "mediasuite/bitmap.h"
#include "mediasuite/logger.h"
#include "mediasuite/memory_access.h"
#include "mediasuite/qt_player_widget.h"
#include "mediasuite/sdl_player.h"

// What the window shows of a file that has opened.
struct TFileOpenReport {
  std::vector<std::string> Lines;  // information report, aspect ratio, duration
  // "Video#0 h264", "Audio#1 aac eng", ...: the index, codec, language,
  // title and flags of each track.
  QStringList Video, Audio, Subtitle;
  int VideoIndex = -1, AudioIndex = -1, SubtitleIndex = -1;
  int64_t Duration = 0;
};

class TfrmPlayer : public QWidget {
 public:
  TfrmPlayer();
  ~TfrmPlayer() override;

  // ---- Components ----
  std::unique_ptr<TRIZovedi> RIZovedi;
  std::unique_ptr<TFFLogger> FFLogger;
  std::unique_ptr<TMemoryAccessAdapter> MAA;

  // ---- Controls ----
  TVideoPanel* Panel1 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  QPushButton *btnOpen = nullptr, *btnURL = nullptr, *btnPause = nullptr, *btnStep = nullptr,
              *btnStop = nullptr, *btnCapture = nullptr, *btnWebSite = nullptr;
  QCheckBox *chkDisableVideo = nullptr, *chkDisableAudio = nullptr, *chkDisableDisplay = nullptr,
            *chkOpenPaused = nullptr, *chkWaterMark = nullptr;
  QLabel *lblAudioDevice = nullptr, *lblRenderOn = nullptr, *lblVideoStream = nullptr,
         *lblAudioStream = nullptr, *lblSubtitleStream = nullptr, *lblAspectRatio = nullptr;
  QComboBox *cboAudioDevice = nullptr, *cboScreens = nullptr, *cboVideo = nullptr,
            *cboAudio = nullptr, *cboSubtitle = nullptr, *cboAspectRatio = nullptr;
  QCheckBox *chkVerticalFlip = nullptr, *chkFrameHook = nullptr, *chkVideoHook = nullptr;
  QLabel* lblSpeed = nullptr;
  TTrackBar* trbSpeed = nullptr;
  QPushButton* btnSpeed = nullptr;
  QLabel* lblEqualizer = nullptr;
  TTrackBar *trbBrightness = nullptr, *trbSaturation = nullptr, *trbHue = nullptr;
  QPushButton *btnBrightness = nullptr, *btnSaturation = nullptr, *btnHue = nullptr;
  QCheckBox* chkAudioHook = nullptr;
  QProgressBar *prbLeft = nullptr, *prbRight = nullptr;
  QCheckBox* chkMute = nullptr;
  TTrackBar* trbAudioVolume = nullptr;
  QLabel* lblShowMode = nullptr;
  QComboBox* cboShowMode = nullptr;
  QCheckBox *chkFullScreen = nullptr, *chkStayOnTop = nullptr, *chkMsgLog = nullptr;
  QLabel *lblDuration = nullptr, *lblCurrentPTS = nullptr;

  // ---- Settings of this program (command line) ----
  // The file the memory-access demonstration serves; default: sample.flv
  // beside the program.
  std::string SampleFile;
  // The libraries' folder; default: "LibAV" beside the program.
  std::string LibsFolder;
  // At the end of the media: quit the application instead of resting
  // paused at the start.
  bool AutoExit = false;

  // ---- Window state ----
  int64_t Duration = 0;
  bool PositionUpdating = false;
  QWidget* RenderControl = nullptr;
  std::unique_ptr<TStream> MemoryStream;
  int EventLogCount = 0;
  float Brightness = 0.0f, Saturation = 1.0f, Hue = 0.0f;
  // The mouse selection on Panel1 (left, top, right, bottom in panel
  // pixels), shared by the mouse handlers and the frame hook.
  TRect Selection() const;

  // ---- Handlers (the controls' events call these) ----
  void btnOpenClick();
  void btnPauseClick();
  void btnStepClick();
  void btnStopClick();
  void btnCaptureClick();
  void btnWebSiteClick();
  void TrackBar1Change();
  void cboScreensChange();
  void cboVideoChange();
  void cboAudioChange();
  void cboSubtitleChange();
  void cboAspectRatioChange();
  void chkVerticalFlipClick();
  void chkFrameHookClick();
  void chkVideoHookClick();
  void trbSpeedChange();
  void btnSpeedClick();
  void trbBrightnessChange();
  void trbSaturationChange();
  void trbHueChange();
  void btnBrightnessClick();
  void btnSaturationClick();
  void btnHueClick();
  void chkAudioHookClick();
  void chkMuteClick();
  void trbAudioVolumeChange();
  void cboShowModeChange();
  void chkFullScreenClick();
  void chkStayOnTopClick();
  void chkMsgLogClick();
  void Panel1DblClick();

  // ---- Supporting operations ----
  // btnCaptureClick without the dialog: the current picture to `fileName`
  // (BMP for ".bmp" in any case, JPEG otherwise). False when there is no
  // picture yet or the file cannot be written.
  bool CaptureToFile(const std::string& fileName);
  // A copy of the current picture; null before the first picture.
  QImage CapturedImage();
  bool SaveCapture(const QImage& picture, const std::string& fileName);
  // The window handle for the render target selected in cboScreens (sets
  // RenderControl); 0 for "Popup".
  uintptr_t ScreenHandleForSelection();
  QWidget* FindWindowedControl(const QString& name) const;
  // Level-bar moves made so far (the meter timer counts them).
  int64_t MeterUpdates() const { return meter_updates_; }
  // The documentation address behind "Web Site".
  std::string WebAddress() const { return web_address_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Construction steps (player_frm.cpp).
  void CreateComponents();
  void CreateControls();
  void ConnectHandlers();
  void FillScreensList();
  void LayOut();
  template <class T>
  T* Place(T* control, const char* name, int left, int top, int width, int height);

  // Component events (player_frm_events.cpp, player_frm_open.cpp).
  void BindComponentEvents();
  void UnbindComponentEvents();
  // OnFileOpen in three steps: the output size for the player and the
  // report on the input (on the raising thread, while the input is open),
  // then the window's update (main thread).
  void AnswerScreenSize(int& screenWidth, int& screenHeight);
  TFileOpenReport ReadFileOpenReport(int64_t duration, int frameWidth, int frameHeight);
  void RIZovediFileOpen(const TFileOpenReport& report);
  void RIZovediPosition(int64_t pts);
  void RIZovediState(TPlayState state);
  void RIZovediOpenFailed();
  void RIZovediAudioHook(uint8_t* samples, int size, int channels);
  void RIZovediFrameHook(AVPicture* picture, int width, int height);
  void RIZovediVideoHook(TBitmap* bitmap, int64_t pts);
  bool MAAOpen(const std::string& privateData);
  void MAAClose();
  int MAARead(void* buffer, int count);
  int64_t MAASeek(int64_t offset, TSeekOrigin origin);
  void Trace(const std::string& line);
  // AddLogMessage on the main thread (queued when called elsewhere).
  void Log(const std::string& text, bool show);
  void FillStreamLists(const TFileOpenReport& report);
  void MoveLevelBars();
  // With AutoExit: ends the application's event loop with `code`.
  void QuitForAutoExit(int code);

  // Full screen and window style (player_frm_controls.cpp).
  void SetFormFullScreen(bool on);
  void SetStayOnTopStyle(bool on);
  void SendHueCommand(const char* command, float value);
  // The stream number after "#" in the list's text to the player, then a
  // seek to the current position.
  void SwitchStream(QComboBox* list, void (TFFBasePlayer::*setIndex)(int32_t));
  bool IsMouseButtonDown() const;

  // Layout: each control keeps its distance to the bottom edge; Panel1 and
  // TrackBar1 grow with the window.
  struct TAnchor {
    QWidget* Control;
    int BottomGap;
  };
  std::vector<TAnchor> anchors_;
  std::vector<QWidget*> windowed_;  // windowed controls in tab order
  int panel_bottom_gap_ = 0;
  bool panel_full_ = false;
  QRect saved_panel_bounds_;
  QRect saved_window_bounds_;

  mutable std::mutex selection_lock_;
  TRect selection_{0, 0, -1, -1};  // Panel1 pixels; guarded by selection_lock_

  std::atomic<int> left_peak_{0};
  std::atomic<int> right_peak_{0};
  QTimer meter_timer_;
  int64_t meter_updates_ = 0;

  // The memory URL of the last open (its failure text starts with it).
  std::string open_url_;
  // From Open until the window learns that the file opened or failed: a
  // stop reported meanwhile is the previous playback's.
  bool open_in_progress_ = false;

  const QImage icon_;
  std::string web_address_;
};
