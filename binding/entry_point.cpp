/*
 * Resolves names with dlsym and writes the addresses into slots row by row, throwing at the first
 * required name that has neither export nor replacement.
 */
#include "binding/entry_point.h"

#include <dlfcn.h>

#include <cstdio>

void* LookupSymbol(ModuleHandle module, const char* name) {
  if (!module) return nullptr;
  return dlsym(module, name);
}

void BindEntryPoint(const std::string& libFileName, ModuleHandle module, const char* name,
                    bool allowMissing, void** slot, void* replacement) {
  // Discards any stale error, so the text read after dlsym belongs to this lookup.
  dlerror();
  void* address = module ? dlsym(module, name) : nullptr;
  const char* error = dlerror();
  if (!address && replacement) address = replacement;
  *slot = address;
  // The slot is already null here; a null module leaves no dlerror text, hence the "undefined
  // symbol" fallback.
  if (!address && !allowMissing) {
    std::string text = error ? error : "undefined symbol";
    char head[512];
    std::snprintf(head, sizeof head, "Load function %s@%s error: ", name, libFileName.c_str());
    throw BindError(head + text);
  }
}

void BindEntryPoints(const std::string& libFileName, ModuleHandle module,
                     std::span<const EntryPoint> table) {
  for (const EntryPoint& entry : table)
    BindEntryPoint(libFileName, module, entry.name, entry.optional, entry.slot, entry.replacement);
}

void ClearEntryPoints(std::span<const EntryPoint> table) {
  for (const EntryPoint& entry : table) *entry.slot = nullptr;
}
