#pragma once
// TfrmMsgLog: the panel player's message log, a tool window with one
// editable text box (mmoLog) that collects the library's log, the media
// information reports, the player's states and the memory-access traces.
// One process-wide instance (frmMsgLog), made on first use and kept until
// ReleaseMessageLog; lines are never dropped while the window is hidden.
//
// Threads: main thread only, all of it. Other threads reach the log through
// the logger's and the player's main-thread event delivery.

#include <string>

#include <QCheckBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

class TfrmMsgLog : public QWidget {
 public:
  TfrmMsgLog();

  QPlainTextEdit* mmoLog = nullptr;

 protected:
  // Places the window below the main window (when that is in its normal
  // state), then keeps it fully on its monitor.
  void showEvent(QShowEvent* event) override;
  // A close by the user unchecks LogCheckBox before the window hides.
  void closeEvent(QCloseEvent* event) override;
};

// The main window's "Message Log ..." check box, mirrored by the window's
// visibility; null until the main window sets it.
extern QPointer<QCheckBox> LogCheckBox;

// The instance, made (hidden) on first use.
TfrmMsgLog* frmMsgLog();
// Whether the instance exists.
bool MessageLogCreated();

// Appends `text` (line breaks make several lines). With `show`: shows the
// window, through the check box when there is one (checking it runs its
// handler, which shows the window once).
void AddLogMessage(const std::string& text, bool show);
// Shows or hides the window.
void ShowMessageLog(bool visible);
// Removes every line, if the window exists.
void ClearMessageLog();
// Frees the instance (before the application object goes).
void ReleaseMessageLog();
