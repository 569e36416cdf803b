#pragma once
// Handing work to the Qt main thread when an event arrives elsewhere.
//
// The suite raises its notification events on the main thread, except while
// the main thread itself waits for a worker (a stop, an open replacing the
// last playback): then they run on the worker. Widgets may only be touched
// on the main thread, so the window's handlers pass their widget work
// through here.

#include <functional>

#include <QMetaObject>
#include <QObject>
#include <QThread>

// Runs `call` now when the caller is on `context`'s thread, otherwise queues
// it for that thread's event loop (dropped if `context` is gone by then).
// Queued calls keep their order.
inline void OnGuiThread(QObject* context, std::function<void()> call) {
  if (QThread::currentThread() == context->thread())
    call();
  else
    QMetaObject::invokeMethod(context, std::move(call), Qt::QueuedConnection);
}
