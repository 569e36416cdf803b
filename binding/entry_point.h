#pragma once
// Binding of one library's entry points into its process-wide slots.
//
// Every library function the suite calls goes through a slot in namespace
// `slot` named like the function (slot::av_malloc, slot::SDL_Init, ...).
// A slot is empty (nullptr) while its library is unbound. Bind and unbind run
// on the thread that drives the loader (the main thread); other threads only
// read slots while the libraries are loaded.

#include <span>
#include <stdexcept>
#include <string>

using ModuleHandle = void*;

// One row of a library's entry-point table, in binding order.
struct EntryPoint {
  const char* name;
  void** slot;
  bool optional;
  // The suite's own implementation that fills the slot when the library does
  // not export `name` (functions removed from current library releases).
  void* replacement;
};

// Raised by binding when a required entry point is missing, and by
// after-binding actions. The loader catches it and keeps its message.
class BindError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Looks `name` up in `module` and stores the result (or the replacement) in
// `slot`. Raises BindError "Load function %s@%s error: %s" when nothing was
// found and `allowMissing` is false.
void BindEntryPoint(const std::string& libFileName, ModuleHandle module, const char* name,
                    bool allowMissing, void** slot, void* replacement = nullptr);

// Binds a whole table in order; the first missing required entry raises and
// leaves the later slots empty.
void BindEntryPoints(const std::string& libFileName, ModuleHandle module,
                     std::span<const EntryPoint> table);

// Empties every slot of a table.
void ClearEntryPoints(std::span<const EntryPoint> table);

// Looks up a symbol the suite needs privately (not a listed entry point).
void* LookupSymbol(ModuleHandle module, const char* name);
