/*
 * Sends a message to the installed hook, or to stderr when none is set.
 */
#include "logging/show_information.h"

#include <cstdio>
#include <mutex>
#include "platform/lock.h"

namespace {
TLock& HookLock() {
  static TLock lock;
  return lock;
}
ShowInformationHook& Hook() {  // guarded by HookLock()
  static ShowInformationHook hook;
  return hook;
}
}  // namespace

void ShowInformation(const std::string& text) {
  ShowInformationHook hook;
  {
    // Copying the hook out lets it run unlocked, so it may itself call SetShowInformationHook
    // without deadlock.
    TLockGuard lock(HookLock());
    hook = Hook();
  }
  if (hook)
    hook(text);
  else
    std::fprintf(stderr, "Information: %s\n", text.c_str());
}

void SetShowInformationHook(ShowInformationHook hook) {
  TLockGuard lock(HookLock());
  Hook() = std::move(hook);
}
