#include "binding/legacy_private_symbol.h"

#include <dlfcn.h>

#include "binding/entry_point.h"

void* PrivateLibrarySymbol(const void* anchor, const char* name) {
  Dl_info info{};
  if (!anchor || !dladdr(anchor, &info) || !info.dli_fname) return nullptr;
  // RTLD_NOLOAD only takes another reference on the module the loader holds;
  // the reference is dropped again at once.
  ModuleHandle module = dlopen(info.dli_fname, RTLD_NOLOAD | RTLD_NOW);
  if (!module) return nullptr;
  void* address = LookupSymbol(module, name);
  dlclose(module);
  return address;
}
