/*
 * Each thread calls gettid once, then reuses the stored result.
 */
#include "platform/thread_id.h"

#include <unistd.h>

pid_t CurrentThreadId() {
  thread_local const pid_t tid = gettid();
  return tid;
}
