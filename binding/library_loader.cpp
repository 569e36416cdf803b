/*
 * Opens each shared object, runs its bind procedure and records the two steps separately, so a
 * library counts as loaded only with both a handle and a finished bind. LoadLib and UnloadLib do
 * the work for one library; the set versions walk the ids upwards and call them. A load that fails
 * half-way is undone through UnloadLib as well. All state sits in file-level variables rather than
 * in TFFLoader, and a static object's destructor tears it down at process end.
 */
#include "binding/library_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/stat.h>

#include "binding/ass_slots.h"
#include "binding/av_codec_slots.h"
#include "binding/av_device_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/c_runtime_slots.h"
#include "binding/library_binders.h"
#include "binding/lock_manager.h"
#include "binding/mfx_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"
#include "binding/sound_touch_slots.h"
#include "binding/sw_resample_slots.h"
#include "binding/sw_scale_slots.h"
#include "platform/text.h"

namespace {

// File stems and versions follow this platform's shared-object names; the
// FFmpeg versions come from the headers the suite is compiled against so the
// loaded library always matches the struct layouts in use.
const TLibraryItem kLibraries[kLibraryCount] = {
    {libAVUtil, "avutil", false, LIBAVUTIL_VERSION_MAJOR, "avutil", BindAVUtil, UnbindAVUtil, AVUtilEntryPoints},
    {libSWScale, "swscale", false, LIBSWSCALE_VERSION_MAJOR, "swscale", BindSWScale,
     UnbindSWScale, SWScaleEntryPoints},
    {libSWResample, "swresample", false, LIBSWRESAMPLE_VERSION_MAJOR, "swresample",
     BindSWResample, UnbindSWResample, SWResampleEntryPoints},
    {libAVCodec, "avcodec", false, LIBAVCODEC_VERSION_MAJOR, "avcodec", BindAVCodecLibrary,
     UnbindAVCodecLibrary, AVCodecEntryPoints},
    {libAVFormat, "avformat", false, LIBAVFORMAT_VERSION_MAJOR, "avformat",
     BindAVFormatLibrary, UnbindAVFormatLibrary, AVFormatEntryPoints},
    {libAVFilter, "avfilter", false, LIBAVFILTER_VERSION_MAJOR, "avfilter",
     BindAVFilterLibrary, UnbindAVFilter, AVFilterEntryPoints},
    {libAVDevice, "avdevice", false, LIBAVDEVICE_VERSION_MAJOR, "avdevice",
     BindAVDeviceLibrary, UnbindAVDevice, AVDeviceEntryPoints},
    {libMSVCRT, "msvcrt", true, 6, "c", BindCRuntime, UnbindCRuntime, CRuntimeEntryPoints},
    {libSDL2, "SDL2", false, 0, "SDL2-2.0", BindSDL2Library, UnbindSDL2Library, SDL2EntryPoints},
    {libSoundTouch, "SoundTouch", false, 1, "SoundTouchDll", BindSoundTouchLibrary,
     UnbindSoundTouchLibrary, SoundTouchEntryPoints},
    {libMFX, "libmfx", false, 1, "mfx", BindMFX, UnbindMFX, MFXEntryPoints},
    {libASS, "libass", false, 9, "ass", BindAss, UnbindAss, AssEntryPoints},
};

// Process-wide loader state.
TLibraryStatus g_status[kLibraryCount] = {
    {libAVUtil},  {libSWScale},  {libSWResample}, {libAVCodec},
    {libAVFormat}, {libAVFilter}, {libAVDevice},   {libMSVCRT},
    {libSDL2},    {libSoundTouch}, {libMFX}, {libASS}};
std::string g_libraryPath;
// Holds the latest failure; a later successful load does not clear it.
std::string g_lastError;
LibraryLogInstaller g_logInstaller = nullptr;

#ifdef SUITE_KEEP_LIBRARIES_MAPPED
// RTLD_NODELETE leaves the code mapped after dlclose, so addresses taken from a library stay
// valid. RTLD_NOW makes an unresolved function fail the open instead of its first call.
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE;
#else
constexpr int kOpenFlags = RTLD_NOW | RTLD_LOCAL;
#endif

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// An empty folder stays empty, because adding the slash would turn it into the root directory.
std::string WithTrailingDelimiter(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + '/';
}

// Adds `folder` in front of PATH unless it already occurs in it, compared
// without regard to letter case. The change is never undone.
void AddFolderToPath(const std::string& folder) {
  const char* current = std::getenv("PATH");
  std::string path = current ? current : "";
  if (UpperCaseAscii(path).find(UpperCaseAscii(folder)) != std::string::npos) return;
  // An empty PATH gets the folder alone: a trailing colon would add an empty entry, which means
  // the current directory.
  std::string updated = path.empty() ? folder : folder + ":" + path;
  ::setenv("PATH", updated.c_str(), 1);
}

// Keeps the working directory across a load from the library folder.
class WorkingDirectoryGuard {
 public:
  explicit WorkingDirectoryGuard(const std::string& folder) {
    char buffer[4096];
    if (::getcwd(buffer, sizeof buffer)) saved_ = buffer;
    // If the directory did not change, an empty saved_ tells the destructor to restore nothing.
    if (::chdir(folder.c_str()) != 0) saved_.clear();
  }
  ~WorkingDirectoryGuard() {
    if (!saved_.empty() && ::chdir(saved_.c_str()) != 0) {
      // Nothing sensible to do: the folder we came from has gone.
    }
  }

 private:
  std::string saved_;
};

}  // namespace

ModuleHandle LoadLibraryFrom(const std::string& folder, const std::string& fileName,
                             int& errorCode, std::string& errorText) {
  errorCode = 0;
  errorText.clear();
  std::string target = fileName;
  ModuleHandle module = nullptr;
  if (!folder.empty() && FileExists(WithTrailingDelimiter(folder) + fileName)) {
    std::string dir = WithTrailingDelimiter(folder);
    // PATH gets the folder without its slash, "/opt/av/" as "/opt/av", but the root stays "/".
    std::string bare = dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir;
    WorkingDirectoryGuard guard(dir);
    AddFolderToPath(bare);
    target = dir + fileName;
    module = ::dlopen(target.c_str(), kOpenFlags);
  } else {
    module = ::dlopen(fileName.c_str(), kOpenFlags);
  }
  if (!module) {
    // dlerror clears its text when read, so it is fetched once and kept.
    const char* text = ::dlerror();
    errorText = text ? text : "unknown error";
    // dlopen reports only text, so the code is derived from it. A dependency that cannot be found
    // may give the same wording and then counts as ENOENT too; other failures become ENOEXEC.
    bool missing = errorText.find("No such file or directory") != std::string::npos ||
                   (target.find('/') != std::string::npos && !FileExists(target));
    errorCode = missing ? ENOENT : ENOEXEC;
  }
  return module;
}

void SetLibraryLogInstaller(LibraryLogInstaller installer) { g_logInstaller = installer; }

void TFFLoader::SetLibraryPath(const std::string& folder) { g_libraryPath = folder; }
std::string TFFLoader::LibraryPath() const { return g_libraryPath; }
std::string TFFLoader::LastErrorMessage() const { return g_lastError; }

// The id is the array index, so the rows of kLibraries and g_status must stay in enum order.
const TLibraryItem& TFFLoader::Item(TLibraryId lib) const { return kLibraries[lib]; }
const TLibraryStatus& TFFLoader::Status(TLibraryId lib) const { return g_status[lib]; }

// For example, stem "SDL2-2.0" with version 0 gives "libSDL2-2.0.so.0", and stem "c" with version
// 6 gives "libc.so.6".
std::string TFFLoader::LibraryFileName(TLibraryId lib) const {
  const TLibraryItem& item = kLibraries[lib];
  std::string name = std::string("lib") + item.FileStem + ".so";
  if (item.Version >= 0) name += "." + std::to_string(item.Version);
  return name;
}

// Opening and binding are each skipped when already done, so a repeated call is cheap, but the
// hooks at the end run on every successful call.
bool TFFLoader::LoadLib(TLibraryId lib) {
  const TLibraryItem& item = kLibraries[lib];
  TLibraryStatus& status = g_status[lib];
  if (!status.Handle) {
    std::string fileName = LibraryFileName(lib);
    std::string folder;
    if (!g_libraryPath.empty() && !item.System) folder = WithTrailingDelimiter(g_libraryPath);
    int errorCode = 0;
    std::string errorText;
    ModuleHandle module = LoadLibraryFrom(folder, fileName, errorCode, errorText);
    if (!module) {
      std::string shown = folder + fileName;
      // The file was not in the folder, yet the plain-name search hit something it could not load,
      // so the message names the plain file rather than a path that does not exist.
      if (errorCode == ENOEXEC && !folder.empty() && !FileExists(folder + fileName))
        shown = fileName;
      char head[1024];
      std::snprintf(head, sizeof head, "Load library %s error(#%d): ", shown.c_str(),
                    errorCode);
      // Only the head is cut to the buffer size; the loader's own text is appended in full.
      g_lastError = head + errorText;
      return false;
    }
    // Stored before binding so that UnloadLib can close the module if the bind fails.
    status.Handle = module;
  }
  if (!status.Loaded) {
    assert(item.Bind && "every library has a bind procedure");
    try {
      item.Bind(LibraryFileName(lib), status.Handle);
      status.Loaded = true;
    } catch (const std::exception& error) {
      // A bind that threw may have filled some slots. They are cleared here because UnloadLib
      // skips Unbind while Loaded is false.
      item.Unbind();
      g_lastError = error.what();
    }
  }
  if (!status.Loaded) {
    UnloadLib(lib);
    return false;
  }
  if (lib == libAVCodec) RegisterLockManager();
  if (lib == libAVUtil && g_logInstaller) g_logInstaller();
  return true;
}

// One failure unloads the whole set, including members that were loaded before this call. The
// error text of the failed member is kept.
bool TFFLoader::LoadLibs(TLibraries set) {
  assert(!set.Empty());
  for (int id = 0; id < kLibraryCount; ++id) {
    auto lib = static_cast<TLibraryId>(id);
    if (set.Contains(lib) && !LoadLib(lib)) {
      UnloadLibs(set);
      return false;
    }
  }
  return true;
}

bool TFFLoader::IsLibLoaded(TLibraryId lib) const {
  return g_status[lib].Handle && g_status[lib].Loaded;
}

bool TFFLoader::LibsLoaded(TLibraries set) const {
  assert(!set.Empty());
  for (int id = 0; id < kLibraryCount; ++id) {
    auto lib = static_cast<TLibraryId>(id);
    if (set.Contains(lib) && !IsLibLoaded(lib)) return false;
  }
  return true;
}

// Unlike LibsLoaded, this accepts an empty set and simply returns.
void TFFLoader::CheckLibsLoaded(TLibraries set) const {
  for (int id = 0; id < kLibraryCount; ++id) {
    auto lib = static_cast<TLibraryId>(id);
    if (set.Contains(lib) && !IsLibLoaded(lib)) {
      char text[128];
      std::snprintf(text, sizeof text, "Library %s not loaded.", kLibraries[lib].Name);
      throw std::runtime_error(text);
    }
  }
}

// Loads are not counted: one call closes the library however often LoadLib was called, and a call
// for an unloaded one does nothing. dlclose comes last because the lock manager and some unbind
// steps still call into the module.
void TFFLoader::UnloadLib(TLibraryId lib) {
  TLibraryStatus& status = g_status[lib];
  if (status.Loaded) {
    if (lib == libAVCodec) UnregisterLockManager();
    kLibraries[lib].Unbind();
    status.Loaded = false;
  }
  if (status.Handle) {
    ::dlclose(status.Handle);
    status.Handle = nullptr;
  }
}

// Ids go upwards, so avutil is unbound first and the unbind steps of later libraries must not rely
// on its slots.
void TFFLoader::UnloadLibs(TLibraries set) {
  assert(!set.Empty());
  for (int id = 0; id < kLibraryCount; ++id) {
    auto lib = static_cast<TLibraryId>(id);
    if (set.Contains(lib)) UnloadLib(lib);
  }
}

TFFLoader& FFLoader() {
  static TFFLoader loader;
  return loader;
}

namespace {
// At process end: silence the lock manager, unload everything, free what the
// lock manager still holds, forget the path and the last error.
struct LoaderShutdown {
  // This object is defined after the status table and the strings, so it is destroyed before them
  // and can still use them.
  ~LoaderShutdown() {
    BeginLockManagerFinalization();
    FFLoader().UnloadLibs(AllLibraries);
    FreeLockEntries();
    // Must follow the unload, since unbinding SDL2 still uses the SDL loader if it exists.
    FreeSDLLoader();
    g_lastError.clear();
    g_libraryPath.clear();
  }
} g_loaderShutdown;
}  // namespace
