// The loader against the real libraries of this machine and against tiny
// stand-ins for faults the real ones cannot show.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/library_binders.h"
#include "binding/library_loader.h"
#include "binding/sdl_runtime.h"
#include "binding/sound_touch_slots.h"
#include "binding/sw_scale_slots.h"

namespace fs = std::filesystem;

namespace {

std::span<const EntryPoint> TableOf(TLibraryId lib) { return FFLoader().Item(lib).EntryPoints(); }

// `slot` is the address of a function pointer: a load fills `*entry.slot` and an unload clears it.
// Optional entries are counted too, so 0 means that nothing of the library is bound.
int FilledSlots(TLibraryId lib) {
  int filled = 0;
  for (const EntryPoint& entry : TableOf(lib)) filled += *entry.slot != nullptr;
  return filled;
}

// Where this machine keeps a library file, for the folder of symlinks.
std::string SystemPathOf(const std::string& fileName) {
  // The first folder that has the file wins. An empty result means none has it, and the caller
  // asserts on that.
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu/", "/lib/x86_64-linux-gnu/", "/usr/lib/"})
    if (fs::exists(std::string(dir) + fileName)) return std::string(dir) + fileName;
  return {};
}

// The tests share one loader, so each must leave it without libraries and with the standard
// search. TearDown also runs after a failed ASSERT.
class LoaderTest : public ::testing::Test {
 protected:
  void TearDown() override {
    FFLoader().UnloadLibs(AllLibraries);
    FFLoader().SetLibraryPath("");
  }
};

TEST_F(LoaderTest, FileNamesFollowThePlatformRule) {
  EXPECT_EQ(FFLoader().LibraryFileName(libAVUtil), "libavutil.so.57");
  EXPECT_EQ(FFLoader().LibraryFileName(libAVFormat), "libavformat.so.59");
  EXPECT_EQ(FFLoader().LibraryFileName(libMSVCRT), "libc.so.6");
  EXPECT_EQ(FFLoader().LibraryFileName(libSDL2), "libSDL2-2.0.so.0");
  EXPECT_EQ(FFLoader().LibraryFileName(libSoundTouch), "libSoundTouchDll.so.1");
  EXPECT_EQ(FFLoader().LibraryFileName(libMFX), "libmfx.so.1");
  EXPECT_EQ(FFLoader().LibraryFileName(libASS), "libass.so.9");
}

TEST_F(LoaderTest, TableSizesMatchTheEntryPointLists) {
  const int expected[kLibraryCount] = {132, 6, 7, 76, 72, 36, 1, 22, 98, 23, 1, 17};
  int total = 0;
  for (int id = 0; id < kLibraryCount; ++id) {
    EXPECT_EQ(static_cast<int>(TableOf(static_cast<TLibraryId>(id)).size()), expected[id]) << id;
    total += static_cast<int>(TableOf(static_cast<TLibraryId>(id)).size());
  }
  EXPECT_EQ(total, 491);
}

// Loads everything from the standard search and from a folder of symlinks;
// afterwards every slot of every library is empty again.
TEST_F(LoaderTest, AllLibrariesLoadBindAndUnload) {
  fs::path folder = fs::path(TEST_BINARY_DIR) / "symlinked_libs";
  // Removes the links of an earlier run, because create_symlink throws when the name exists.
  fs::remove_all(folder);
  fs::create_directories(folder);
  for (int id = 0; id < kLibraryCount; ++id) {
    std::string name = FFLoader().LibraryFileName(static_cast<TLibraryId>(id));
    std::string target = SystemPathOf(name);
    ASSERT_FALSE(target.empty()) << name;
    fs::create_symlink(target, folder / name);
  }

  // The empty path stands for the standard search. The second round also shows that everything can
  // be loaded again after a complete unload.
  for (std::string path : {std::string(), folder.string()}) {
    SCOPED_TRACE("library path '" + path + "'");
    FFLoader().SetLibraryPath(path);
    ASSERT_TRUE(FFLoader().LoadLibs(AllLibraries)) << FFLoader().LastErrorMessage();
    EXPECT_TRUE(FFLoader().LibsLoaded(AllLibraries));
    for (int id = 0; id < kLibraryCount; ++id) {
      auto lib = static_cast<TLibraryId>(id);
      int optionalEmpty = 0;
      for (const EntryPoint& entry : TableOf(lib)) {
        if (!entry.optional) {
          EXPECT_NE(*entry.slot, nullptr) << entry.name;
        }
        optionalEmpty += entry.optional && !*entry.slot;
      }
      // Only ff_guess_image2_codec may stay empty: the memory-protocol hooks
      // are the suite's own when the library lacks them.
      EXPECT_LE(optionalEmpty, lib == libAVFormat ? 1 : 0);
    }
    // After the unload the same call has to return 0 instead of jumping through an empty slot.
    EXPECT_NE(SoundTouchVersionId(), 0);

    FFLoader().UnloadLibs(AllLibraries);
    for (int id = 0; id < kLibraryCount; ++id)
      EXPECT_EQ(FilledSlots(static_cast<TLibraryId>(id)), 0) << id;
    EXPECT_EQ(SoundTouchVersionId(), 0);
  }
}

TEST_F(LoaderTest, MissingRequiredEntryPointUnloadsTheWholeSet) {
  FFLoader().SetLibraryPath(FAKE_LIB_DIR);
  EXPECT_FALSE(FFLoader().LoadLibs(PlayerLibraries));
  std::string message = FFLoader().LastErrorMessage();
  // rfind with position 0 is a "starts with" test. The version number after "so." is left open.
  EXPECT_EQ(message.rfind("Load function sws_freeContext@libswscale.so.", 0), 0u) << message;
  EXPECT_NE(message.find(" error: "), std::string::npos);
  EXPECT_FALSE(FFLoader().IsLibLoaded(libAVUtil));  // loaded before, unloaded again
  EXPECT_EQ(FFLoader().Status(libAVUtil).Handle, nullptr);
  EXPECT_EQ(FilledSlots(libAVUtil), 0);
  EXPECT_EQ(FilledSlots(libSWScale), 0);
}

TEST_F(LoaderTest, MissingFileReportsEnoentWithThePath) {
  fs::path empty = fs::path(TEST_BINARY_DIR) / "empty_lib_folder";
  fs::create_directories(empty);
  int code = 0;
  std::string text;
  // Calls the lower-level function directly, since it hands out the error code and the text
  // separately.
  EXPECT_EQ(LoadLibraryFrom(empty.string(), "libnothere.so.3", code, text), nullptr);
  EXPECT_EQ(code, ENOENT);
  EXPECT_NE(text.find("No such file or directory"), std::string::npos) << text;

  FFLoader().SetLibraryPath(empty.string());
  // The folder has no avutil, yet the load succeeds: a file missing there sends the loader on to
  // the standard search. The failure above must leave no trace in its message.
  ASSERT_TRUE(FFLoader().LoadLib(libAVUtil));
  EXPECT_EQ(FFLoader().LastErrorMessage().find("libnothere"), std::string::npos);
}

TEST_F(LoaderTest, UnloadableFileInTheFolderShowsItsPath) {
  FFLoader().SetLibraryPath(BAD_LIB_DIR);
  // A file that is in the folder but cannot be loaded ends the attempt. The loader does not go on
  // to the system's libswscale, as it does when the file is missing.
  EXPECT_FALSE(FFLoader().LoadLib(libSWScale));
  std::string expected = std::string("Load library ") + BAD_LIB_DIR + "/libswscale.so.";
  EXPECT_EQ(FFLoader().LastErrorMessage().rfind(expected, 0), 0u)
      << FFLoader().LastErrorMessage();
  EXPECT_NE(FFLoader().LastErrorMessage().find("error(#8): "), std::string::npos);
}

// The standard search finds an unloadable file (LD_LIBRARY_PATH points at it
// in a child process): the message shows the bare file name.
TEST_F(LoaderTest, UnloadableFileFromStandardSearchShowsBareName) {
  // The test body runs in two processes. The parent skips this branch and starts the test program
  // again with the variable set; a new process is needed because the dynamic linker reads
  // LD_LIBRARY_PATH only at program start.
  if (std::getenv("SUITE_BAD_SEARCH_CHILD")) {
    // A folder that does not exist makes the loader turn to the standard search, where
    // LD_LIBRARY_PATH applies.
    FFLoader().SetLibraryPath(FAKE_LIB_DIR "/no-such-folder");
    ASSERT_FALSE(FFLoader().LoadLib(libSWScale));
    std::string message = FFLoader().LastErrorMessage();
    std::string expected = "Load library libswscale.so." + std::to_string(LIBSWSCALE_VERSION_MAJOR) +
                           " error(#8): ";
    EXPECT_EQ(message.rfind(expected, 0), 0u) << message;
    return;
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    setenv("SUITE_BAD_SEARCH_CHILD", "1", 1);
    setenv("LD_LIBRARY_PATH", BAD_LIB_DIR, 1);
    execl("/proc/self/exe", "binding_tests",
          "--gtest_filter=LoaderTest.UnloadableFileFromStandardSearchShowsBareName", nullptr);
    // Reached only when execl fails. _exit ends the copy at once, so it cannot go on running the
    // parent's remaining tests, and 127 fails the check on the exit status.
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A crash of the child fails here; a failed check inside it shows up as a nonzero exit status
  // below.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(LoaderTest, FolderAlreadyInPathIsNotAddedAgain) {
  fs::path folder = fs::path(TEST_BINARY_DIR) / "PathCase_Libs";
  fs::create_directories(folder);
  fs::create_symlink(SystemPathOf("libavutil.so.57"), folder / "libavutil.so.57");
  std::string lower = folder.string();
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // Copied into a string because the pointer from getenv may not survive the setenv that follows.
  std::string original = std::getenv("PATH");
  // PATH holds the folder in lower case and with "/extra" behind it. The loader must still count
  // it as present, so it compares without regard to case and accepts a match inside a longer
  // entry.
  setenv("PATH", ("/usr/bin:" + lower + "/extra:/bin").c_str(), 1);

  FFLoader().SetLibraryPath(folder.string());
  ASSERT_TRUE(FFLoader().LoadLib(libAVUtil)) << FFLoader().LastErrorMessage();
  EXPECT_EQ(std::string(std::getenv("PATH")), "/usr/bin:" + lower + "/extra:/bin");

  setenv("PATH", "/usr/bin:/bin", 1);
  // The folder goes to the front of PATH during a load, not in SetLibraryPath, so the library has
  // to be unloaded and loaded again to see it.
  FFLoader().UnloadLib(libAVUtil);
  ASSERT_TRUE(FFLoader().LoadLib(libAVUtil));
  EXPECT_EQ(std::string(std::getenv("PATH")), folder.string() + ":/usr/bin:/bin");
  setenv("PATH", original.c_str(), 1);
  fs::remove_all(folder);
}

TEST_F(LoaderTest, CheckLibsLoadedNamesTheFirstMissingLibrary) {
  try {
    FFLoader().CheckLibsLoaded(DecoderLibraries);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Library avutil not loaded.");
  }
  // With these four loaded, the check passes over them and stops at avformat.
  ASSERT_TRUE(FFLoader().LoadLibs(TLibraries{libAVUtil, libSWScale, libSWResample, libAVCodec}));
  try {
    FFLoader().CheckLibsLoaded(DecoderLibraries);
    FAIL() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Library avformat not loaded.");
  }
}

TEST_F(LoaderTest, LoadingAgainIsHarmless) {
  ASSERT_TRUE(FFLoader().LoadLib(libAVCodec));
  ModuleHandle first = FFLoader().Status(libAVCodec).Handle;
  ASSERT_TRUE(FFLoader().LoadLib(libAVCodec));
  // The same handle shows that the second call kept the loaded module, so callers need not ask
  // first whether it is loaded.
  EXPECT_EQ(FFLoader().Status(libAVCodec).Handle, first);
  EXPECT_TRUE(FFLoader().IsLibLoaded(libAVCodec));
}

}  // namespace
