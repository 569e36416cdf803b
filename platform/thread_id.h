#pragma once
// Kernel thread ids (gettid), as shown in log lines and used to recognise
// the main thread.

#include <sys/types.h>

// The calling thread's kernel thread id. Cached per thread.
pid_t CurrentThreadId();
