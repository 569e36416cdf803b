/*
 * Lets Qt's event loop serve calls queued for the main thread.
 */
#include "apps/common/qt_main_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>

#include "util/main_thread.h"

void InstallQtMainThreadHooks() {
  InitMainThread();
  SetMainThreadWakeUpHook([] {
    // Without an application object there is no loop to post to, so the wake-up does nothing.
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [] { ServeMainThreadCalls(); }, Qt::QueuedConnection);
  });
  SetPumpMessagesHook([] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

void RemoveQtMainThreadHooks() {
  SetMainThreadWakeUpHook(nullptr);
  SetPumpMessagesHook(nullptr);
}
