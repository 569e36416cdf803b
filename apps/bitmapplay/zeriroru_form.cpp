#include "apps/bitmapplay/zeriroru_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFont>
#include <QLocale>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <mutex>

#include "apps/bitmapplay/zeriroru_layout.h"
#include "apps/common/bitmap_image.h"
#include "apps/common/media_file_filter.h"
#include "apps/common/picture_adjust.h"

namespace {

QString Seconds(int64_t microseconds) {
  // Uses the system locale's decimal sign and two decimals: 12345678 microseconds gives 12.35
  // where that sign is a point.
  return QLocale::system().toString(static_cast<double>(microseconds) / 1000000.0, 'f', 2);
}

// TRect's Right and Bottom lie one past the last pixel, while QRect takes a size: {8, 8, 522, 208}
// becomes 514 x 200 at (8, 8).
QRect ToQRect(const TRect& r) { return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top); }

bool MouseButtonDown() { return QGuiApplication::mouseButtons() != Qt::NoButton; }

}  // namespace

TfrmZERiroru::TfrmZERiroru(const std::string& libFolder, const std::string& audioDriver,
                           bool autoExit)
    : lib_folder_(libFolder), auto_exit_(autoExit) {
  setObjectName("frmZERiroru");
  setWindowTitle(QString::fromStdString("Demo of ZERiroru " + ZERiroru.Version() + " - qivra"));
  setFont(QFont("Tahoma"));
  ZERiroru.SetName("ZERiroru");
  ZERiroru.SetFrameHook(true);
  if (!audioDriver.empty()) ZERiroru.SetAudioDriver(audioDriver);

  Image1 = new TImageControl(this, Qt::blue);
  Image2 = new TImageControl(this, Qt::green);
  Image3 = new TImageControl(this, Qt::blue);
  TrackBar1 = new TTrackBar(Qt::Horizontal, this);
  TrackBar1->setTickInterval(5);
  TrackBar1->setTickPosition(QSlider::TicksBelow);
  Button1 = new QPushButton("Open", this);
  Button2 = new QPushButton("Pause", this);
  Button3 = new QPushButton("Step", this);
  Button4 = new QPushButton("Stop", this);
  Label1 = new QLabel("Label1", this);
  Label2 = new QLabel("Label2", this);
  Image1->setObjectName("Image1");
  Image2->setObjectName("Image2");
  Image3->setObjectName("Image3");

  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  connect(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
  connect(TrackBar1, &QSlider::valueChanged, this, [this] { TrackBar1Change(); });
  connect(TrackBar1, &QSlider::sliderReleased, this, [this] { TrackBar1Change(); });

  Image1->OnMouseDown = [this](Qt::MouseButton, int x, int y) { SelectionDown(1, x, y); };
  Image1->OnMouseMove = [this](Qt::MouseButtons b, int x, int y) { SelectionMove(1, b, x, y); };
  Image1->OnMouseUp = [this](Qt::MouseButton, int x, int y) { SelectionUp(1, x, y); };
  Image2->OnMouseDown = [this](Qt::MouseButton, int x, int y) { SelectionDown(2, x, y); };
  Image2->OnMouseMove = [this](Qt::MouseButtons b, int x, int y) { SelectionMove(2, b, x, y); };
  Image2->OnMouseUp = [this](Qt::MouseButton, int x, int y) { SelectionUp(2, x, y); };
  Image3->OnDoubleClick = [this] { ZERiroru.CycleShowMode(); };

  ZERiroru.OnClearVideo = [this](TFFBasePlayer*) {
    Image1->Clear(Qt::blue);
    Image2->Clear(Qt::green);
  };
  ZERiroru.OnClearAudio = [this](TFFBasePlayer*) { Image3->Clear(Qt::yellow); };
  ZERiroru.OnDisplayVideo = [this](TFFBasePlayer*, TBitmap* bitmap, float aspect, int64_t) {
    ZERiroruDisplayVideo(bitmap, aspect);
  };
  ZERiroru.OnDisplayAudio = [this](TFFBasePlayer*, TBitmap* bitmap, float aspect, int64_t) {
    ZERiroruDisplayAudio(bitmap, aspect);
  };
  ZERiroru.OnMeasureAudioScreen = [this](TFFBasePlayer*, int& width, int& height) {
    width = Image3->SafeWidth();
    height = Image3->SafeHeight();
  };
  ZERiroru.OnFileOpen = [this](TFFBasePlayer*, int64_t duration, int, int, int&, int&) {
    ZERiroruFileOpen(duration);
  };
  ZERiroru.OnFrameHook = [this](TFFBasePlayer*, AVPicture* picture, int, int width, int height,
                                int64_t) { ZERiroruFrameHook(picture, width, height); };
  ZERiroru.OnOpenFailed = [this](TFFBasePlayer*) { ShowError(ZERiroru.LastErrorMessage()); };
  ZERiroru.OnPosition = [this](TFFBasePlayer*, int64_t pts) { ZERiroruPosition(pts); };
  ZERiroru.OnState = [this](TFFBasePlayer*, TPlayState state) { ZERiroruState(state); };

  resize(kClientWidth, kClientHeight);
  PlaceControls();
}

TfrmZERiroru::~TfrmZERiroru() {
  // While the window waits for the playback to stop, the player raises its
  // events on its own threads: none may reach the widgets any more.
  DetachDisplayEvents();
  ZERiroru.OnFileOpen = nullptr;
  ZERiroru.OnOpenFailed = nullptr;
  ZERiroru.OnPosition = nullptr;
  ZERiroru.OnState = nullptr;
  // Members are destroyed in reverse order of declaration, so SelectionLock and the rectangles
  // would go before ZERiroru. Playback therefore has to end here, while they all still exist.
  ZERiroru.Stop(true);
}

void TfrmZERiroru::PlaceControls() {
  const TZERiroruLayout layout = ZERiroruLayout(width(), height());
  Image1->setGeometry(ToQRect(layout.Image1));
  Image2->setGeometry(ToQRect(layout.Image2));
  Image3->setGeometry(ToQRect(layout.Image3));
  TrackBar1->setGeometry(ToQRect(layout.TrackBar1));
  QPushButton* buttons[4] = {Button1, Button2, Button3, Button4};
  for (int i = 0; i < 4; ++i) buttons[i]->setGeometry(ToQRect(layout.Buttons[i]));
  Label1->setGeometry(ToQRect(layout.Label1));
  Label2->setGeometry(ToQRect(layout.Label2));
}

void TfrmZERiroru::resizeEvent(QResizeEvent*) {
  // The controls need their new sizes before the redraw, because DrawPicture fits the image to the
  // size it finds. Until a new picture arrives, paintEvent shows the old one and fills the
  // uncovered rest.
  PlaceControls();
  ZERiroru.Redraw();
}

void TfrmZERiroru::closeEvent(QCloseEvent* event) {
  // Closing hides the window but does not destroy it or stop the player; the destructor does that.
  DetachDisplayEvents();
  event->accept();
}

void TfrmZERiroru::DetachDisplayEvents() {
  ZERiroru.OnClearAudio = nullptr;
  ZERiroru.OnClearVideo = nullptr;
  ZERiroru.OnDisplayAudio = nullptr;
  ZERiroru.OnDisplayFrame = nullptr;
  ZERiroru.OnDisplayVideo = nullptr;
  ZERiroru.OnFrameHook = nullptr;
  ZERiroru.OnMeasureAudioScreen = nullptr;
}

// ---- Opening ----

void TfrmZERiroru::ShowError(const std::string& text) {
  std::fprintf(stderr, "bitmapplay: %s\n", text.c_str());
  if (auto_exit_) {
    // Kept as well as passed to exit(), because main falls back on ExitCode() when the event loop
    // returns 0. The zero timer lets the current handler return before the loop is told to end.
    exit_code_ = 1;
    QTimer::singleShot(0, qApp, [] { QApplication::exit(1); });
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, "Error", QString::fromStdString(text), QMessageBox::Ok,
                  this);
  box.exec();
}

bool TfrmZERiroru::EnsureLibraries() {
  if (ZERiroru.AVLibLoaded()) return true;
  if (ZERiroru.LoadAVLib(lib_folder_)) return true;
  ShowError(ZERiroru.LastErrorMessage());
  return false;
}

void TfrmZERiroru::OpenFile(const std::string& file) {
  if (!EnsureLibraries()) return;
  // A failure known at once is shown here; one that arrives later as an event is shown by the
  // OnOpenFailed handler.
  if (!ZERiroru.Open(file, false)) ShowError(ZERiroru.LastErrorMessage());
}

void TfrmZERiroru::Button1Click() {
  // Loading comes before the dialog, so that a library error appears before the user has picked a
  // file. OpenFile checks again, which then finds the libraries loaded. A cancelled dialog returns
  // an empty name and changes nothing.
  if (!EnsureLibraries()) return;
  const QString file =
      QFileDialog::getOpenFileName(this, QString(), QString(), MediaFileDialogFilter(), nullptr,
                                   QFileDialog::ReadOnly);
  if (!file.isEmpty()) OpenFile(file.toStdString());
}

void TfrmZERiroru::Button2Click() { ZERiroru.TogglePause(); }
void TfrmZERiroru::Button3Click() { ZERiroru.StepToNextFrame(); }
void TfrmZERiroru::Button4Click() { ZERiroru.Stop(false); }

// ---- Player events (main thread unless noted) ----

void TfrmZERiroru::ZERiroruFileOpen(int64_t duration) {
  Duration = duration;
  Label1->setText(Seconds(duration));
  Label2->setText("0.0");
  // setMaximum and setValue can both emit valueChanged, which TrackBar1Change would take for a
  // user's seek; the flag holds it off until both are done.
  PositionUpdating = true;
  // One step per pixel of the bar: at the initial window width the maximum is 514, so in a 60
  // second media a step is about 0.12 seconds. The lower bound of 1 keeps a zero-width bar from
  // giving an empty range.
  TrackBar1->setMaximum(std::max(TrackBar1->width(), 1));
  TrackBar1->SetSelStart(0);
  TrackBar1->SetSelEnd(0);
  TrackBar1->SetSliderVisible(duration > 0);
  TrackBar1->setValue(0);
  PositionUpdating = false;
}

void TfrmZERiroru::ZERiroruPosition(int64_t pts) {
  Label2->setText(Seconds(pts));
  if (pts < 0 || Duration <= 0) return;
  // Duration is 64 bits wide, and multiplying before dividing keeps the fraction: with maximum
  // 514, 15 of 60 seconds gives 514 * 15000000 / 60000000 = 128.
  const int played = static_cast<int>(TrackBar1->maximum() * pts / Duration);
  TrackBar1->SetSelEnd(played);
  // The played part keeps growing during a drag, but the slider is left alone so that it is not
  // pulled from under the mouse.
  if (PositionUpdating || MouseButtonDown()) return;
  PositionUpdating = true;
  TrackBar1->setValue(played);
  PositionUpdating = false;
}

void TfrmZERiroru::TrackBar1Change() {
  // A media without a duration has no slider to seek with.
  if (PositionUpdating || MouseButtonDown() || TrackBar1->maximum() <= 0 || Duration <= 0) return;
  // The inverse of the calculation in ZERiroruPosition. Step 128 of 514 in a 60 second media seeks
  // to 14941634 microseconds; dividing first would lose the position within the media.
  ZERiroru.Seek(Duration * TrackBar1->value() / TrackBar1->maximum(), 0, false);
}

void TfrmZERiroru::ZERiroruState(TPlayState state) {
  // A playback that ended on an error (nothing could be decoded, a read
  // that kept failing) is no normal end.
  if (state == psStop && !ZERiroru.LastErrorMessage().empty()) {
    if (auto_exit_) ShowError(ZERiroru.LastErrorMessage());
    return;
  }
  if (state != psEnd) return;
  if (auto_exit_) {
    QTimer::singleShot(0, qApp, [] { QApplication::quit(); });
    return;
  }
  // Pausing before the seek to 0 leaves the media waiting at its start instead of playing round
  // again.
  ZERiroru.Pause();
  ZERiroru.Seek(0, sfBackward, false);
}

void TfrmZERiroru::ZERiroruDisplayVideo(TBitmap* bitmap, float aspect) {
  // The view reads the bitmap's own memory, so it must not be kept after this call; DrawPicture
  // copies the scaled pixels into each control.
  const QImage view = BitmapImageView(*bitmap);
  if (view.isNull()) return;
  const TRect r1 = Image1->DrawPicture(view, aspect);
  const TRect r2 = Image2->DrawPicture(view, aspect);
  // Taken after the drawing, so the decoder thread waits for two assignments and not for the
  // scaling. A control without area returned an empty rectangle, which must not replace the last
  // usable one; Image2 gets there when the window is 403 pixels high or less.
  std::lock_guard<std::mutex> guard(SelectionLock);
  if (Image1->width() > 0 && Image1->height() > 0) DisplayRect1 = r1;
  if (Image2->width() > 0 && Image2->height() > 0) DisplayRect2 = r2;
}

void TfrmZERiroru::ZERiroruDisplayAudio(TBitmap* bitmap, float aspect) {
  const QImage view = BitmapImageView(*bitmap);
  if (!view.isNull()) Image3->DrawPicture(view, aspect);
}

// Video decoder thread.
void TfrmZERiroru::ZERiroruFrameHook(AVPicture* picture, int width, int height) {
  // Starts empty and stays so until a mouse release has set SelectedImage, in which case the test
  // below returns without touching the picture.
  TRect r{};
  {
    std::lock_guard<std::mutex> guard(SelectionLock);
    if (SelectedImage == 1) ZERiroru.ScreenRectToVideoRect(DisplayRect1, Selection1, r);
    if (SelectedImage == 2) ZERiroru.ScreenRectToVideoRect(DisplayRect2, Selection2, r);
  }
  // The mapped rectangle may reach beyond the picture; without these limits the adjustment would
  // write outside the plane.
  r.Left = std::max(r.Left, 0);
  r.Top = std::max(r.Top, 0);
  r.Right = std::min(r.Right, width);
  r.Bottom = std::min(r.Bottom, height);
  if (r.Left >= r.Right || r.Top >= r.Bottom) return;
  // Plane 0 is addressed as one byte per pixel: with linesize 640, Top 10 and Left 20 the first
  // byte is at offset 6420. The cast makes the product pointer-sized. Brightness 20 with contrast
  // 0 adds 50 to each byte, up to 255.
  AdjustBrightnessContrastInPlace(
      picture->data[0] + static_cast<ptrdiff_t>(picture->linesize[0]) * r.Top + r.Left,
      picture->linesize[0], r.Right - r.Left, r.Bottom - r.Top, 20, 0);
}

// ---- Selection ----

void TfrmZERiroru::SelectionDown(int image, int x, int y) {
  // The rectangle starts without area at the pressed point. SelectedImage is unchanged until the
  // release, so a selection on the other image stays in effect during the drag.
  std::lock_guard<std::mutex> guard(SelectionLock);
  (image == 1 ? Selection1 : Selection2) = TRect{x, y, x, y};
}

void TfrmZERiroru::SelectionMove(int image, Qt::MouseButtons buttons, int x, int y) {
  // An exact comparison: a drag with a second button held as well is ignored.
  if (buttons != Qt::LeftButton) return;
  // The main thread does not wait for the frame hook here. A skipped move does no harm, since the
  // next move or the release sets the same corner again.
  std::unique_lock<std::mutex> guard(SelectionLock, std::try_to_lock);
  if (!guard.owns_lock()) return;
  TRect& selection = image == 1 ? Selection1 : Selection2;
  selection.Right = x;
  selection.Bottom = y;
}

void TfrmZERiroru::SelectionUp(int image, int x, int y) {
  // Unlike a move, the release has to wait for the lock: it brings the final corner and makes this
  // image the selected one, and no later event would make up for its loss.
  std::lock_guard<std::mutex> guard(SelectionLock);
  TRect& selection = image == 1 ? Selection1 : Selection2;
  selection.Right = x;
  selection.Bottom = y;
  SelectedImage = image;
}
