#include "qtwidget/player_widget.h"

#include "qtwidget/qt_main_thread.h"
#include "mediasuite/sdl_player.h"

TPlayerWidget::TPlayerWidget(QWidget* parent)
    : TVideoWidget(parent), player_(std::make_unique<TRIZovedi>()) {
  EnsureQtMainThreadHooks();
  SetPlayer(player_.get());
}

TPlayerWidget::~TPlayerWidget() {
  // The player lets go of the X11 window while the window still exists,
  // and is gone before the video widget's destructor runs.
  ReportClosing();
  SetPlayer(nullptr);
  player_.reset();
}

bool TPlayerWidget::Open(const std::string& fileName, bool openPaused) {
  error_.clear();
  if (!NativeWindowsAvailable()) {
    error_ = "Qt does not run on X11: there is no window to play into.";
    return false;
  }
  if (!player_->AVLibLoaded() && !player_->LoadAVLib(library_folder_)) return false;
  return player_->Open(fileName, Handle(), openPaused);
}

void TPlayerWidget::Stop() { player_->Stop(true); }

std::string TPlayerWidget::LastErrorMessage() const {
  return error_.empty() ? player_->LastErrorMessage() : error_;
}
