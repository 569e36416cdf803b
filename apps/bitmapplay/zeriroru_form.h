#pragma once
// TfrmZERiroru: the bitmap player's window. The player (ZERiroru, a
// DIRUzurad) draws nothing itself: each picture arrives as a bitmap and is
// drawn twice, into Image1 and Image2, each scaled with the picture's
// aspect ratio; the sound's visualisation arrives the same way and goes
// into Image3. A rectangle dragged over either video image is brightened in
// every following picture through the frame hook.
//
// Threads: the window lives on the main thread, where the player's display,
// file-open, position and state events arrive. The frame hook runs on the
// video decoder thread and OnMeasureAudioScreen on the play thread: the
// hook reads the display rectangles and selections under SelectionLock
// (the mouse-move handler only tries it); the measure reads Image3's size
// from its atomics.

#include <QLabel>
#include <QPushButton>
#include <QWidget>

#include <cstdint>
#include <mutex>
#include <string>

#include "apps/bitmapplay/image_control.h"
#include "apps/common/track_bar.h"
#include "mediasuite/bitmap.h"
#include "mediasuite/bitmap_player.h"

class TfrmZERiroru : public QWidget {
 public:
  // libFolder: where LoadAVLib looks ("LibAV" beside the program by
  // default). autoExit: quit at the end of the media (and, instead of an
  // error box, print a failed open and quit with status 1).
  TfrmZERiroru(const std::string& libFolder, const std::string& audioDriver, bool autoExit);
  ~TfrmZERiroru() override;

  // Loads the libraries when needed and opens `file` (not paused), as the
  // Open button does after its dialog.
  void OpenFile(const std::string& file);
  // The status the program should end with.
  int ExitCode() const { return exit_code_; }

  // Button handlers.
  void Button1Click();  // Open
  void Button2Click();  // Pause
  void Button3Click();  // Step
  void Button4Click();  // Stop

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Loads the libraries unless they are; false after the "Error" box.
  bool EnsureLibraries();
  void ShowError(const std::string& text);
  void PlaceControls();
  // Clears the display events and the frame hook (the window is closing).
  void DetachDisplayEvents();

  // Player events.
  void ZERiroruFileOpen(int64_t duration);
  void ZERiroruPosition(int64_t pts);
  void ZERiroruState(TPlayState state);
  void ZERiroruDisplayVideo(TBitmap* bitmap, float aspect);
  void ZERiroruDisplayAudio(TBitmap* bitmap, float aspect);
  void ZERiroruFrameHook(AVPicture* picture, int width, int height);

  // Mouse selection on Image1 (image 1) or Image2 (image 2).
  void SelectionDown(int image, int x, int y);
  void SelectionMove(int image, Qt::MouseButtons buttons, int x, int y);
  void SelectionUp(int image, int x, int y);
  void TrackBar1Change();

  DIRUzurad ZERiroru;
  std::string lib_folder_;
  bool auto_exit_;
  int exit_code_ = 0;

  TImageControl* Image1;
  TImageControl* Image2;
  TImageControl* Image3;
  TTrackBar* TrackBar1;  // position bar; its selection is the played part
  QPushButton* Button1;
  QPushButton* Button2;
  QPushButton* Button3;
  QPushButton* Button4;
  QLabel* Label1;
  QLabel* Label2;

  std::mutex SelectionLock;
  TRect DisplayRect1{0, 0, -1, -1};  // guarded by SelectionLock
  TRect DisplayRect2{0, 0, -1, -1};  // guarded by SelectionLock
  TRect Selection1{0, 0, -1, -1};    // guarded by SelectionLock
  TRect Selection2{0, 0, -1, -1};    // guarded by SelectionLock
  int SelectedImage = 0;             // guarded by SelectionLock
  int64_t Duration = 0;
  bool PositionUpdating = false;
};
