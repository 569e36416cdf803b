// TfrmPlayer: construction, layout, key preview, mouse selection and
// closing.

#include "apps/panelplay/player_frm.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>

#include "apps/panelplay/app_icon.h"
#include "apps/panelplay/msg_log_frm.h"
#include "apps/panelplay/web_site_query.h"
#include "mediasuite/base.h"
#include "mediasuite/sdl_player.h"

namespace {

// The design size. Place and panel_bottom_gap_ measure their gaps to the bottom edge from
// kClientHeight, so the coordinates in CreateControls hold for a 795 x 569 window and LayOut
// reproduces them there.
constexpr int kClientWidth = 795;
constexpr int kClientHeight = 569;

}  // namespace

// The order matters: RIZovedi must exist before Version() is asked for, and the controls before
// LayOut and FillScreensList walk them. ConnectHandlers runs after the controls have their start
// values, so setting those values calls no handler; whatever a handler would have done is done
// here by hand.
TfrmPlayer::TfrmPlayer() : QWidget(nullptr), icon_(AppIconImage(32)) {
  // Only the controls that become video targets get X11 windows of their
  // own; their siblings stay drawn by Qt.
  QCoreApplication::setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
  setObjectName("frmPlayer");
  setFont(QFont("Tahoma"));
  resize(kClientWidth, kClientHeight);
  CreateComponents();
  CreateControls();
  // A hidden widget gets its resize event no earlier than when it is shown, so the first layout is
  // run explicitly.
  LayOut();

  // Start-up.
  const std::string version = RIZovedi->Version();
  // The captions stand alone: no application display name, which Qt would
  // append to every window title.
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon_)));
  setWindowTitle(QString::fromStdString("Demo of RIZovedi " + version + " - qivra"));
  btnURL->setEnabled(false);
  btnURL->setText("N/A");
  // The documentation beside the program, else the one in the source tree.
  const std::string besideProgram = AppPath() + "doc";
  // A README.md of size 0 counts as no documentation, and the source tree's folder is taken
  // instead.
  web_address_ = "file://" + (FileSizeOf(besideProgram + "/README.md") > 0
                                  ? besideProgram
                                  : std::string(PANELPLAY_SOURCE_DOC));
  btnWebSite->setToolTip(QString::fromStdString(web_address_));
  AddLogMessage(web_address_ + "\n", false);
  LogCheckBox = chkMsgLog;
  // "." as decimal separator, "," between thousands, for every number the
  // program writes (the C library's and Qt's formatting alike).
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
  // These must agree with the sliders' start positions: brightness 0, saturation 10 / 10 = 1.0,
  // hue 0. The sliders were set before their signals were connected, so no handler has computed
  // the values.
  Brightness = 0.0f;
  Saturation = 1.0f;
  Hue = 0.0f;
  // The check box was ticked before its signal was connected, so its state is passed on here.
  RIZovedi->SetAudioHook(chkAudioHook->isChecked());
  FillScreensList();
  // Right and bottom lie below left and top, which marks that nothing has been selected yet; a
  // mouse press replaces this with a rectangle starting and ending at one point.
  selection_ = TRect{0, 0, -1, -1};
  TFFBaseComponent::MaskFPUExceptions();
  MemoryStream.reset();
  SampleFile = AppPath() + "sample.flv";
  LibsFolder = AppPath() + "LibAV";

  BindComponentEvents();
  ConnectHandlers();
  // The panel gets a plain pointer while the window keeps ownership, so the destructor has to take
  // it back before the player is destroyed.
  Panel1->SetPlayer(RIZovedi.get());
  // Key preview, and the video panel's mouse events: the application's
  // filter sees every event once (a second filter on Panel1 would see its
  // events twice, and a double click would toggle full screen twice).
  qApp->installEventFilter(this);
  // The level bars move at most 30 times a second (a precise timer: a
  // coarse one may fire up to 5 % early).
  meter_timer_.setTimerType(Qt::PreciseTimer);
  // 1000 / 34 gives about 29.4 moves a second; 33 ms would already give 30.3 and break the limit.
  meter_timer_.setInterval(34);
  connect(&meter_timer_, &QTimer::timeout, this, [this] { MoveLevelBars(); });
  meter_timer_.start();
}

// First cuts off what calls into the window (timer, event filter, component events), then detaches
// the panel and stops playback. MemoryStream is released last, after the stop, because playback
// may still be reading the media until then.
TfrmPlayer::~TfrmPlayer() {
  meter_timer_.stop();
  qApp->removeEventFilter(this);
  UnbindComponentEvents();
  // LogCheckBox is shared outside this class. It is cleared just when it still points to this
  // window's box, so a pointer set by someone else survives.
  if (LogCheckBox == chkMsgLog) LogCheckBox = nullptr;
  // The panel's X11 window goes with the controls, after the members: the
  // player lets go of it now.
  Panel1->SetPlayer(nullptr);
  RIZovedi->Stop(true);
  RIZovedi->SetScreenHandle(0);
  MemoryStream.reset();
}

void TfrmPlayer::CreateComponents() {
  RIZovedi = std::make_unique<TRIZovedi>();
  RIZovedi->SetName("RIZovedi");
  FFLogger = std::make_unique<TFFLogger>();
  FFLogger->SetName("FFLogger");
  MAA = std::make_unique<TMemoryAccessAdapter>();
  MAA->SetName("MAA");
}

// Hands the control to Qt's parent-child ownership and records it for later use. The object name
// is more than a label: FindWindowedControl looks controls up by it, and chkFullScreenClick spares
// "Panel1" by it when hiding the rest.
template <class T>
T* TfrmPlayer::Place(T* control, const char* name, int left, int top, int width, int height) {
  control->setParent(this);
  control->setObjectName(name);
  control->setGeometry(left, top, width, height);
  // The gap runs from the control's top to the bottom edge: a top of 342 gives 569 - 342 = 227.
  anchors_.push_back(TAnchor{control, kClientHeight - top});
  // Labels are left out, so they are neither tab stops nor render targets in cboScreens.
  if (!qobject_cast<QLabel*>(control)) windowed_.push_back(control);
  return control;
}

// Creation order carries meaning: it sets the tab order and the order of the names in cboScreens.
// Panel1 must stay the first control placed, because FillScreensList selects it by its index.
void TfrmPlayer::CreateControls() {
  auto button = [&](QPushButton*& field, const char* name, const char* caption, int left, int top,
                    int width) {
    field = Place(new QPushButton(caption), name, left, top, width, 25);
  };
  auto check = [&](QCheckBox*& field, const char* name, const char* caption, int left, int top,
                   int width) {
    field = Place(new QCheckBox(caption), name, left, top, width, 22);
  };
  auto label = [&](QLabel*& field, const char* name, const char* caption, int left, int top,
                   int width) {
    field = Place(new QLabel(caption), name, left, top, width, 22);
  };
  auto combo = [&](QComboBox*& field, const char* name, int left, int top, int width) {
    field = Place(new QComboBox(), name, left, top, width, 24);
  };
  // All three picture sliders share the range -100 to 100, but the handlers scale it differently:
  // brightness and saturation divide by 10, giving -10 to 10, while hue maps it to -π to π.
  auto hueBar = [&](TTrackBar*& field, const char* name, int left, int top, int position) {
    field = Place(new TTrackBar(Qt::Horizontal), name, left, top, 120, 24);
    field->setRange(-100, 100);
    field->setValue(position);
    field->setTickPosition(QSlider::NoTicks);
  };

  Panel1 = Place(new TVideoPanel("Panel1"), "Panel1", 8, 8, kClientWidth - 16, 298);
  Panel1->setFocusPolicy(Qt::ClickFocus);
  Panel1->setAccessibleName("Panel1");
  // The distance from the panel's bottom to the window's bottom, 569 - 306 = 263. LayOut keeps it
  // constant, so the panel absorbs the height changes.
  panel_bottom_gap_ = kClientHeight - (8 + 298);
  TrackBar1 = Place(new TTrackBar(Qt::Horizontal), "TrackBar1", 8, 312, kClientWidth - 16, 26);

  int y = 342;
  button(btnOpen, "btnOpen", "Open", 8, y, 60);
  button(btnURL, "btnURL", "URL", 72, y, 60);
  button(btnPause, "btnPause", "Pause", 136, y, 60);
  button(btnStep, "btnStep", "Step", 200, y, 60);
  button(btnStop, "btnStop", "Stop", 264, y, 60);
  button(btnCapture, "btnCapture", "Capture", 328, y, 66);
  button(btnWebSite, "btnWebSite", "Web Site", 398, y, 72);
  check(chkFullScreen, "chkFullScreen", "Full Screen", 480, y, 90);
  check(chkStayOnTop, "chkStayOnTop", "Stay On Top", 574, y, 96);
  check(chkMsgLog, "chkMsgLog", "Message Log ...", 674, y, 115);

  y = 372;
  check(chkDisableVideo, "chkDisableVideo", "Disable Video", 8, y, 104);
  check(chkDisableAudio, "chkDisableAudio", "Disable Audio", 114, y, 104);
  check(chkDisableDisplay, "chkDisableDisplay", "Disable Display", 220, y, 114);
  check(chkOpenPaused, "chkOpenPaused", "Open Paused", 336, y, 104);
  check(chkWaterMark, "chkWaterMark", "Water Mark / Logo", 442, y, 136);
  label(lblDuration, "lblDuration", "N/A", 590, y, 95);
  label(lblCurrentPTS, "lblCurrentPTS", "N/A", 690, y, 95);

  y = 402;
  label(lblAudioDevice, "lblAudioDevice", "Audio Device", 8, y, 84);
  combo(cboAudioDevice, "cboAudioDevice", 94, y, 170);
  label(lblRenderOn, "lblRenderOn", "Render Video On", 274, y, 104);
  combo(cboScreens, "cboScreens", 380, y, 140);
  label(lblShowMode, "lblShowMode", "Show Mode", 530, y, 70);
  combo(cboShowMode, "cboShowMode", 602, y, 90);
  // cboShowModeChange passes the item's index straight to SetShowMode, so the order of these
  // entries is the numbering the player receives.
  cboShowMode->addItems({"Default", "Video", "Waves", "RDFT", "None"});
  cboShowMode->setCurrentIndex(0);

  y = 432;
  label(lblVideoStream, "lblVideoStream", "Video Stream", 8, y, 84);
  combo(cboVideo, "cboVideo", 94, y, 100);
  label(lblAudioStream, "lblAudioStream", "Audio Stream", 204, y, 84);
  combo(cboAudio, "cboAudio", 290, y, 100);
  label(lblSubtitleStream, "lblSubtitleStream", "Subtitle Stream", 400, y, 96);
  combo(cboSubtitle, "cboSubtitle", 498, y, 110);
  cboVideo->setEnabled(false);
  cboAudio->setEnabled(false);
  cboSubtitle->setEnabled(false);

  y = 462;
  label(lblAspectRatio, "lblAspectRatio", "Aspect Ratio", 8, y, 84);
  combo(cboAspectRatio, "cboAspectRatio", 94, y, 156);
  // The order must match kRatios in cboAspectRatioChange, which is read by index: item 3, "16:9",
  // picks 16 / 9. An item without an entry there would have no effect.
  cboAspectRatio->addItems(
      {"keeping original (0)", "scaling to fit (-1)", "4:3", "16:9", "1.85:1", "2.35:1"});
  cboAspectRatio->setCurrentIndex(0);
  check(chkVerticalFlip, "chkVerticalFlip", "Vertical Flip", 258, y, 100);
  check(chkFrameHook, "chkFrameHook", "Frame Hook (Demo)", 360, y, 140);
  check(chkVideoHook, "chkVideoHook", "Video Hook (Demo)", 502, y, 140);

  y = 492;
  label(lblSpeed, "lblSpeed", "Playback Speed 100%", 8, y, 140);
  trbSpeed = Place(new TTrackBar(Qt::Horizontal), "trbSpeed", 150, y, 200, 24);
  // The range SpeedForPosition expects: -100 gives 0.0625, 0 gives normal speed and 100 gives 16.
  trbSpeed->setRange(-100, 100);
  trbSpeed->setValue(0);
  trbSpeed->setTickPosition(QSlider::NoTicks);
  button(btnSpeed, "btnSpeed", "Reset", 354, y, 50);
  label(lblEqualizer, "lblEqualizer", "Brightness / Saturationv / Hue", 414, y, 200);

  y = 522;
  hueBar(trbBrightness, "trbBrightness", 8, y, 0);
  button(btnBrightness, "btnBrightness", "Reset", 130, y, 50);
  hueBar(trbSaturation, "trbSaturation", 190, y, 10);
  button(btnSaturation, "btnSaturation", "Reset", 312, y, 50);
  hueBar(trbHue, "trbHue", 372, y, 0);
  button(btnHue, "btnHue", "Reset", 494, y, 50);

  check(chkAudioHook, "chkAudioHook", "Level", 650, 462, 60);
  chkAudioHook->setChecked(true);
  prbLeft = Place(new QProgressBar(), "prbLeft", 656, 488, 16, 72);
  prbRight = Place(new QProgressBar(), "prbRight", 676, 488, 16, 72);
  for (QProgressBar* bar : {prbLeft, prbRight}) {
    bar->setOrientation(Qt::Vertical);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
  }
  check(chkMute, "chkMute", "Mute", 716, 462, 60);
  // Position 0 at the top: the top is loud (volume = 128 - position).
  trbAudioVolume = Place(new TTrackBar(Qt::Vertical), "trbAudioVolume", 720, 488, 24, 72);
  trbAudioVolume->setRange(0, 128);
  trbAudioVolume->setPageStep(10);
  // A vertical QSlider has its minimum at the bottom, so the appearance is inverted to bring
  // position 0 to the top. The handler sends maximum minus value: position 28 sets volume 100.
  trbAudioVolume->setInvertedAppearance(true);
  trbAudioVolume->setTickPosition(QSlider::NoTicks);
  trbAudioVolume->setValue(0);

  // Tab order: creation order.
  for (size_t i = 1; i < windowed_.size(); ++i) setTabOrder(windowed_[i - 1], windowed_[i]);
}

void TfrmPlayer::ConnectHandlers() {
  connect(btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  connect(btnURL, &QPushButton::clicked, this, [this] { btnOpenClick(); });
  connect(btnPause, &QPushButton::clicked, this, [this] { btnPauseClick(); });
  connect(btnStep, &QPushButton::clicked, this, [this] { btnStepClick(); });
  connect(btnStop, &QPushButton::clicked, this, [this] { btnStopClick(); });
  connect(btnCapture, &QPushButton::clicked, this, [this] { btnCaptureClick(); });
  connect(btnWebSite, &QPushButton::clicked, this, [this] { btnWebSiteClick(); });
  connect(btnSpeed, &QPushButton::clicked, this, [this] { btnSpeedClick(); });
  connect(btnBrightness, &QPushButton::clicked, this, [this] { btnBrightnessClick(); });
  connect(btnSaturation, &QPushButton::clicked, this, [this] { btnSaturationClick(); });
  connect(btnHue, &QPushButton::clicked, this, [this] { btnHueClick(); });
  // Sliders: every position change, and the release after a drag (changes
  // made while the button is held are ignored by the handlers).
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  // Needed for drags: TrackBar1Change returns while the left button is down, and letting go
  // changes no value, so without this signal the seek would not happen.
  connect(TrackBar1, &QSlider::sliderReleased, this, [this] { TrackBar1Change(); });
  connect(trbSpeed, &QSlider::valueChanged, this, [this] { trbSpeedChange(); });
  connect(trbSpeed, &QSlider::sliderReleased, this, [this] { trbSpeedChange(); });
  // The picture sliders need no release signal: their handlers do not test the mouse button, so
  // the filter follows the slider during the drag.
  connect(trbBrightness, &QSlider::valueChanged, this, [this] { trbBrightnessChange(); });
  connect(trbSaturation, &QSlider::valueChanged, this, [this] { trbSaturationChange(); });
  connect(trbHue, &QSlider::valueChanged, this, [this] { trbHueChange(); });
  connect(trbAudioVolume, &QSlider::valueChanged, this, [this] { trbAudioVolumeChange(); });
  // Drop-down lists: the user's choice.
  connect(cboScreens, &QComboBox::activated, this, [this] { cboScreensChange(); });
  connect(cboVideo, &QComboBox::activated, this, [this] { cboVideoChange(); });
  connect(cboAudio, &QComboBox::activated, this, [this] { cboAudioChange(); });
  connect(cboSubtitle, &QComboBox::activated, this, [this] { cboSubtitleChange(); });
  connect(cboAspectRatio, &QComboBox::activated, this, [this] { cboAspectRatioChange(); });
  connect(cboShowMode, &QComboBox::activated, this, [this] { cboShowModeChange(); });
  // Check boxes: every change of the check, also one made by the program.
  connect(chkVerticalFlip, &QCheckBox::toggled, this, [this] { chkVerticalFlipClick(); });
  connect(chkFrameHook, &QCheckBox::toggled, this, [this] { chkFrameHookClick(); });
  connect(chkVideoHook, &QCheckBox::toggled, this, [this] { chkVideoHookClick(); });
  connect(chkAudioHook, &QCheckBox::toggled, this, [this] { chkAudioHookClick(); });
  connect(chkMute, &QCheckBox::toggled, this, [this] { chkMuteClick(); });
  // The check box holds the full-screen state for every way in: Escape and a double click on the
  // panel just change the check, and this signal does the work.
  connect(chkFullScreen, &QCheckBox::toggled, this, [this] { chkFullScreenClick(); });
  connect(chkStayOnTop, &QCheckBox::toggled, this, [this] { chkStayOnTopClick(); });
  connect(chkMsgLog, &QCheckBox::toggled, this, [this] { chkMsgLogClick(); });
}

// The texts are what ScreenHandleForSelection resolves: a control's object name, "Desktop", or
// "Popup", which yields handle 0.
void TfrmPlayer::FillScreensList() {
  cboScreens->clear();
  cboScreens->addItem("Desktop");
  cboScreens->addItem("Popup");
  for (QWidget* control : windowed_) cboScreens->addItem(control->objectName());
  // Index 2 is Panel1, the first windowed control after the two fixed entries. Setting the index
  // from code does not emit activated, so cboScreensChange does not run.
  cboScreens->setCurrentIndex(2);
}

// Null is an ordinary answer: it is how ScreenHandleForSelection tells "Desktop" and "Popup" from
// a control.
QWidget* TfrmPlayer::FindWindowedControl(const QString& name) const {
  for (QWidget* control : windowed_)
    if (control->objectName() == name) return control;
  return nullptr;
}

// Moves controls vertically by their stored gaps, leaving their left edges alone; TrackBar1 and
// Panel1 also change size. In a window 669 high, btnOpen goes to 669 - 227 = 442 and Panel1
// becomes 669 - 263 - 8 = 398 high, 100 more than designed.
void TfrmPlayer::LayOut() {
  if (panel_full_) {
    Panel1->setGeometry(rect());
    return;
  }
  const int h = height();
  for (const TAnchor& anchor : anchors_) {
    QWidget* control = anchor.Control;
    // The panel keeps its top edge and grows, so moving it by its gap would be wrong; it is sized
    // after the loop.
    if (control == Panel1) continue;
    control->move(control->x(), h - anchor.BottomGap);
    if (control == TrackBar1) control->resize(width() - 16, control->height());
  }
  // The panel's current position serves as its margin, so it must be back at its saved place
  // before this runs. chkFullScreenClick therefore restores the bounds first; left at 0, 0 from
  // full screen, the panel would take the window's whole width.
  Panel1->setGeometry(Panel1->x(), Panel1->y(), width() - 2 * Panel1->x(),
                      h - panel_bottom_gap_ - Panel1->y());
}

void TfrmPlayer::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// Returns a copy made under the lock, so the frame hook on the decoder thread sees four
// coordinates that belong together.
TRect TfrmPlayer::Selection() const {
  std::lock_guard<std::mutex> guard(selection_lock_);
  return selection_;
}

// Installed on the application, this sees events of other windows and of objects that are no
// widgets, hence the tests before the cast. Returning true ends delivery; returning false lets the
// event go on to its receiver.
bool TfrmPlayer::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  // Key preview: the window sees key presses of its controls first.
  if (type == QEvent::KeyPress && watched->isWidgetType() &&
      static_cast<QWidget*>(watched)->window() == this) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Escape) {
      // Outside full screen the box is already clear, so no signal follows, but the key is
      // swallowed all the same.
      chkFullScreen->setChecked(false);
      return true;
    }
    // Limited to the focused panel, because Space also presses buttons and toggles check boxes
    // that have the focus. The panel gets the focus by a click.
    if (key == Qt::Key_Space && Panel1->hasFocus()) {
      RIZovedi->TogglePause();
      return true;
    }
  }
  if (watched != Panel1) return false;
  // Mouse selection on the video panel, in panel pixels.
  if (type == QEvent::MouseButtonPress || type == QEvent::MouseMove ||
      type == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    const int x = static_cast<int>(mouse->position().x());
    const int y = static_cast<int>(mouse->position().y());
    if (type == QEvent::MouseButtonPress) {
      std::lock_guard<std::mutex> guard(selection_lock_);
      selection_ = TRect{x, y, x, y};
    } else if (type == QEvent::MouseMove) {
      // The button test is exact: a drag with a second button or a modifier key held does not
      // extend the selection. try_lock comes last, so the lock is taken just when the block runs
      // and unlocks it. If the frame hook holds it, this move is skipped rather than stalling the
      // window.
      if (mouse->buttons() == Qt::LeftButton && mouse->modifiers() == Qt::NoModifier &&
          selection_lock_.try_lock()) {
        selection_.Right = x;
        selection_.Bottom = y;
        selection_lock_.unlock();
      }
    } else {
      // Unlike the move, the release waits for the lock, so the final corner is recorded even if
      // earlier moves were skipped.
      std::lock_guard<std::mutex> guard(selection_lock_);
      selection_.Right = x;
      selection_.Bottom = y;
    }
  } else if (type == QEvent::MouseButtonDblClick) {
    // Qt sends the double click in place of the second press, so it does not start a new
    // selection.
    Panel1DblClick();
  }
  return false;
}

// Closing detaches the component events but does not stop playback, which is left to the
// destructor. The destructor unbinds again, so UnbindComponentEvents must tolerate a second call.
void TfrmPlayer::closeEvent(QCloseEvent* event) {
  // No event may reach the window while it goes.
  UnbindComponentEvents();
  event->accept();
}
