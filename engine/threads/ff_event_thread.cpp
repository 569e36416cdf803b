#include "engine/threads/ff_event_thread.h"

#include "engine/player/handler_error.h"
#include "mediasuite/player.h"
#include "engine/threads/raiser_scope.h"
#include "engine/threads/notification_queue.h"

#include <chrono>
#include <thread>

TFFEventThread::TFFEventThread(TFFBasePlayer& player, TPlaybackThreadHost& host,
                               TNotificationQueue& notifications,
                               std::shared_ptr<TFFEventThread> predecessor)
    : player_(player),
      host_(host),
      notifications_(notifications),
      predecessor_(std::move(predecessor)) {
  Start();
}

TFFEventThread::~TFFEventThread() {
  // Ends and joins the thread here, while the members Execute uses still exist.
  Terminate();
  WaitFor();
}

void TFFEventThread::AwaitPredecessor() {
  if (!predecessor_) return;
  // Polls so that a termination of this thread also ends the wait.
  while (!predecessor_->Finished() && !Terminated())
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // A finished predecessor is joined here when this was its last owner.
  predecessor_.reset();
}

void TFFEventThread::Raise(const std::function<void()>& raise) {
  host_.TriggerEvent(
      [this, &raise] {
        if (orphaned_.load()) return;
        TRaiserScope scope(this);
        raise();
      },
      [this] { return orphaned_.load(); });
}

void TFFEventThread::Execute() {
  AwaitPredecessor();
  bool stopDelivered = false;
  bool leave = false;
  while (!Terminated() && !leave) {
    const TPlayerNotification notification = host_.TakeNotification();
    switch (notification.Kind) {
      case nkPosition:
        host_.SetLastDeliveredPosition(notification.Value);
        RaisePosition();
        break;
      case nkState: {
        const auto state = static_cast<TPlayState>(static_cast<int32_t>(notification.Value));
        host_.SetLastDeliveredState(state);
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
    if (orphaned_.load()) return;
    if (leave) break;
    while (!Terminated() && notifications_.Wait(10) == TWaitResult::wrTimeout) {
    }
  }
  if (orphaned_.load()) return;
  if (!stopDelivered) {
    host_.SetLastDeliveredState(psStop);
    RaiseState();
  }
  Terminate();
}

void TFFEventThread::RaisePosition() {
  if (!player_.OnPosition.Assigned()) return;
  try {
    Raise([this] { player_.OnPosition(&player_, host_.LastDeliveredPosition()); });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnPosition: ");
  }
}

void TFFEventThread::RaiseState() {
  if (!player_.OnState.Assigned()) return;
  try {
    Raise([this] { player_.OnState(&player_, host_.LastDeliveredState()); });
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnState: ");
  }
}
