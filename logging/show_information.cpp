#include "logging/show_information.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex& HookLock() {
  static std::mutex lock;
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
    std::lock_guard<std::mutex> lock(HookLock());
    hook = Hook();
  }
  if (hook)
    hook(text);
  else
    std::fprintf(stderr, "Information: %s\n", text.c_str());
}

void SetShowInformationHook(ShowInformationHook hook) {
  std::lock_guard<std::mutex> lock(HookLock());
  Hook() = std::move(hook);
}
