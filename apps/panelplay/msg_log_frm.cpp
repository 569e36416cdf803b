/*
 * Collects text in a single log window that is created by the first call needing it and lives in a
 * function static until it is released. The main window's check box and the log's visibility
 * follow each other: adding a message may check the box, and closing the window unchecks it. Each
 * time it is shown, the window docks under the main window and is then pushed back onto the
 * screen.
 */
#include "apps/panelplay/msg_log_frm.h"

#include <memory>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

// QPointer turns null when the check box is destroyed, so the tests below also hold after the main
// window has gone.
QPointer<QCheckBox> LogCheckBox;

namespace {

std::unique_ptr<TfrmMsgLog>& Instance() {
  static std::unique_ptr<TfrmMsgLog> instance;
  return instance;
}

// Moves `window` (frame geometry) so that it lies fully on `screen`.
void KeepOnScreen(QWidget& window) {
  QScreen* screen = window.screen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  QRect frame = window.frameGeometry();
  // Right and bottom are corrected before left and top, so a window larger than the screen keeps
  // its top left corner in view.
  if (frame.right() > available.right()) frame.moveRight(available.right());
  if (frame.bottom() > available.bottom()) frame.moveBottom(available.bottom());
  if (frame.left() < available.left()) frame.moveLeft(available.left());
  if (frame.top() < available.top()) frame.moveTop(available.top());
  if (frame.topLeft() != window.frameGeometry().topLeft()) window.move(frame.topLeft());
}

}  // namespace

TfrmMsgLog::TfrmMsgLog() : QWidget(nullptr, Qt::Tool) {
  setObjectName("frmMsgLog");
  setWindowTitle("Message Log");
  setFont(QFont("Tahoma"));
  resize(539, 303);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  mmoLog = new QPlainTextEdit(this);
  mmoLog->setObjectName("mmoLog");
  mmoLog->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  mmoLog->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mmoLog->setLineWrapMode(QPlainTextEdit::WidgetWidth);  // long lines wrap
  layout->addWidget(mmoLog);
}

void TfrmMsgLog::showEvent(QShowEvent* event) {
  QWidget* main = LogCheckBox ? LogCheckBox->window() : nullptr;
  if (main && main->isVisible() &&
      !(main->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
    const QRect mainFrame = main->frameGeometry();
    // resize() takes the width without the frame. With a main frame of 810 and 10 pixels of
    // borders, the log gets 800 and both frames line up.
    const int frameExtra = frameGeometry().width() - width();
    resize(mainFrame.width() - frameExtra, height());
    // top() + height() is the first row below the main window; QRect's bottom() would be one pixel
    // less.
    move(mainFrame.left(), mainFrame.top() + mainFrame.height());
  }
  KeepOnScreen(*this);
  QWidget::showEvent(event);
}

void TfrmMsgLog::closeEvent(QCloseEvent* event) {
  if (LogCheckBox) LogCheckBox->setChecked(false);
  event->accept();
}

TfrmMsgLog* frmMsgLog() {
  std::unique_ptr<TfrmMsgLog>& instance = Instance();
  if (!instance) instance = std::make_unique<TfrmMsgLog>();
  return instance.get();
}

bool MessageLogCreated() { return Instance() != nullptr; }

void AddLogMessage(const std::string& text, bool show) {
  TfrmMsgLog* log = frmMsgLog();
  QString lines = QString::fromStdString(text);
  lines.replace("\r\n", "\n");
  // appendPlainText starts a new paragraph by itself, so one final line break is dropped:
  // "a\r\nb\n" adds the two lines a and b, with no blank line after them.
  if (lines.endsWith('\n')) lines.chop(1);
  log->mmoLog->appendPlainText(lines);
  if (!show) return;
  // A checked box would emit no signal if it were checked again, so the window is shown directly
  // in that case, as it is without a box.
  if (!LogCheckBox || LogCheckBox->isChecked()) {
    if (!log->isVisible()) log->show();
  } else {
    LogCheckBox->setChecked(true);  // its handler shows the window
  }
}

void ShowMessageLog(bool visible) {
  TfrmMsgLog* log = frmMsgLog();
  if (visible)
    log->show();
  else
    log->hide();
}

void ClearMessageLog() {
  // The test keeps a clear from creating the window.
  if (MessageLogCreated()) frmMsgLog()->mmoLog->clear();
}

// A later frmMsgLog() call would make a new, empty window.
void ReleaseMessageLog() { Instance().reset(); }
