#include "engine/threads/ff_event_thread.h"

#include "engine/player/ff_base_player.h"
#include "engine/player/handler_error.h"
#include "engine/threads/notification_queue.h"

TFFEventThread::TFFEventThread(TFFBasePlayer& player) : player_(player) { Start(); }

TFFEventThread::~TFFEventThread() {
  Terminate();
  WaitFor();
}

void TFFEventThread::Execute() {
  bool stopDelivered = false;
  bool leave = false;
  while (!Terminated() && !leave) {
    const TPlayerNotification notification = player_.TakeNotification();
    switch (notification.Kind) {
      case nkPosition:
        player_.SetLastDeliveredPosition(notification.Value);
        RaisePosition();
        break;
      case nkState: {
        const auto state = static_cast<TPlayState>(static_cast<int32_t>(notification.Value));
        player_.SetLastDeliveredState(state);
        RaiseState();
        if (state == psStop) {
          stopDelivered = true;
          leave = true;
        }
        break;
      }
      case nkFinished:
        leave = true;
        break;
      default:
        break;
    }
    if (leave) break;
    while (!Terminated() && player_.Notifications().Wait(10) == TWaitResult::wrTimeout) {
    }
  }
  if (!stopDelivered) {
    player_.SetLastDeliveredState(psStop);
    RaiseState();
  }
  Terminate();
}

void TFFEventThread::RaisePosition() {
  if (!player_.OnPosition.Assigned()) return;
  try {
    player_.TriggerEvent(
        [this] { player_.OnPosition(&player_, player_.LastDeliveredPosition()); });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnPosition: ");
  }
}

void TFFEventThread::RaiseState() {
  if (!player_.OnState.Assigned()) return;
  try {
    player_.TriggerEvent([this] { player_.OnState(&player_, player_.LastDeliveredState()); });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnState: ");
  }
}
