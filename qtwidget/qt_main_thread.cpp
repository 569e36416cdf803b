/*
 * Ties the main-thread call queue to Qt's event loop through two hooks. Ensure installs them only
 * while the flag is clear; removal clears it, so a later Ensure installs them again.
 */
#include "qtwidget/qt_main_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "platform/main_thread.h"

namespace {
// Main thread only.
bool hooks_installed = false;
}  // namespace

void InstallQtMainThreadHooks() {
  hooks_installed = true;
  InitMainThread();
  SetMainThreadWakeUpHook([] {
    // Without an application object no wake-up is posted and the call stays queued.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { ServeMainThreadCalls(); }, Qt::QueuedConnection);
  });
  SetPumpMessagesHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

void EnsureQtMainThreadHooks() {
  if (!hooks_installed) InstallQtMainThreadHooks();
}

void RemoveQtMainThreadHooks() {
  hooks_installed = false;
  SetMainThreadWakeUpHook(nullptr);
  SetPumpMessagesHook(nullptr);
}
