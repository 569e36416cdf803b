#pragma once
// TEventDispatch: how the player's events leave the engine. It owns the
// notification queue the notification thread (TFFEventThread) reads for
// OnPosition and OnState, marshals handlers to the main thread when
// TriggerEventInMainThread is set, and raises the events that are called
// directly on the raising thread (OnFrameHook, OnOpenFailed,
// OnBeforeFindStreamInfo).
//
// Threads: PostNotification and PostPlayState from any engine thread;
// TakeNotification and the queue's wait on the notification thread;
// ClearNotifications on the application's thread; TriggerEvent and the Fire
// functions on the thread named in the player's event comments (opener, read
// thread, fail thread, video decoder thread). No lock of its own: the queue
// has its lock (a leaf), and no handler is called while a lock is held.
//
// Ownership: owned by the player (a member); it owns the notification
// queue. The player reference is the owner.

#include <cstdint>
#include <functional>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/pixfmt.h>
}

#include "engine/threads/notification_queue.h"
#include "mediasuite/player.h"

class TFFBasePlayer;

class TEventDispatch {
 public:
  explicit TEventDispatch(TFFBasePlayer& player) : player_(player) {}
  TEventDispatch(const TEventDispatch&) = delete;
  TEventDispatch& operator=(const TEventDispatch&) = delete;

  // Runs call on the main thread through CallInMainThread when
  // TriggerEventInMainThread is set, else directly on the calling thread.
  // Exceptions from call pass through to the caller. A call handed to the
  // main thread is dropped when abandon (if given) answers true while the
  // call still waits there, or when the main thread serves no more calls
  // (MainThreadCallsEnabled false); it never runs on the calling thread then.
  void TriggerEvent(const std::function<void()>& call,
                    const std::function<bool()>& abandon = nullptr);
  // Notification queue (any thread posts; the notification thread takes).
  void PostNotification(const TPlayerNotification& notification) {
    notifications_.Post(notification);
  }
  TPlayerNotification TakeNotification() { return notifications_.Take(); }
  void ClearNotifications() { notifications_.Clear(); }
  TNotificationQueue& Notifications() { return notifications_; }
  // Stores the state as PlayState, then posts nkState when OnState is
  // assigned, else nkFinished for psStop, else nothing. Any thread.
  void PostPlayState(TPlayState state);
  // Calls OnFrameHook (FrameHook True) on the calling thread with an
  // AVPicture of the three planes; pts in seconds. A handler's exception is
  // logged ("Error occurs OnFrameHook: ").
  void FireFrameHook(uint8_t* const planes[3], const int lineSizes[3], AVPixelFormat pixFmt,
                     int width, int height, double pts);
  // Clears the opening flag, then raises OnOpenFailed.
  void FireOpenFailed();
  // Raises OnBeforeFindStreamInfo(player, formatContext) when assigned, on
  // the calling thread.
  void FireBeforeFindStreamInfo(AVFormatContext* formatContext);

 private:
  TFFBasePlayer& player_;
  TNotificationQueue notifications_;
};
