#pragma once
// The run-time library loader.
//
// Loads the twelve run-time libraries with dlopen from a folder the
// application names (or through the standard search), binds each library's
// entry points into its slots and reports every failure as one line of text.
// There is one process-wide instance, reached through FFLoader(). Its state is
// process-wide too (library handles, LibraryPath, LastError).
//
// Threads: load and unload run on the application's main thread only; they
// take no lock. Other threads only call the bound slots while loaded.

#include <string>

#include "binding/entry_point.h"
#include "binding/library_id.h"

// The constant row of one library.
struct TLibraryItem {
  TLibraryId Id;
  const char* Name;     // "avutil", "SDL2", ... (names used in messages)
  bool System;          // loaded by plain name, never from the library folder
  int Version;          // file-name version; negative = no version suffix
  const char* FileStem; // file name without "lib", ".so" and version
  void (*Bind)(const std::string& libFileName, ModuleHandle module);
  void (*Unbind)();
  std::span<const EntryPoint> (*EntryPoints)();  // the library's slots, in binding order
};

// The mutable status of one library.
struct TLibraryStatus {
  TLibraryId Id;
  ModuleHandle Handle = nullptr;
  bool Loaded = false;
};

class TFFLoader {
 public:
  void SetLibraryPath(const std::string& folder);
  std::string LibraryPath() const;
  std::string LastErrorMessage() const;

  // "lib" + stem + ".so" + ("." + version when the version is 0 or more).
  std::string LibraryFileName(TLibraryId lib) const;

  bool LoadLib(TLibraryId lib);
  bool LoadLibs(TLibraries set);
  bool IsLibLoaded(TLibraryId lib) const;
  bool LibsLoaded(TLibraries set) const;
  // Throws std::runtime_error("Library %s not loaded.") for the first member,
  // in id order, that is not loaded.
  void CheckLibsLoaded(TLibraries set) const;
  void UnloadLib(TLibraryId lib);
  void UnloadLibs(TLibraries set);

  const TLibraryItem& Item(TLibraryId lib) const;
  const TLibraryStatus& Status(TLibraryId lib) const;
};

// The process's loader.
TFFLoader& FFLoader();

// Loads one file: from `folder` (with the working directory and PATH rules)
// when the file exists there, otherwise by plain name through the standard
// search. Returns nullptr and sets errorCode (ENOENT, ENOEXEC) and errorText
// (dlerror's text) on failure.
ModuleHandle LoadLibraryFrom(const std::string& folder, const std::string& fileName,
                             int& errorCode, std::string& errorText);

// Hook that connects the library log to the logger each time avutil has been
// loaded. The logging subsystem installs it; without it nothing happens.
using LibraryLogInstaller = void (*)();
void SetLibraryLogInstaller(LibraryLogInstaller installer);
