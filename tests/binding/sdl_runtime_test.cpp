// The shared SDL state with the real SDL2 and its dummy drivers.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "binding/library_loader.h"
#include "binding/sdl2_slots.h"
#include "binding/sdl_runtime.h"

namespace {

// Runs the process-wide SDL state behind SDLLoader() against the real library, one load and unload
// per test. Players are known to it only by address: InitSDL starts SDL for the first one and adds
// later ones, and ReleasePlayer takes them off again. SDL quits when the last player leaves, when
// nullptr is released or when the library is unloaded. The tests compare the loader's own answers
// with SDL_WasInit and with the driver variables in the environment.
class SDLRuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLib(libSDL2)) << FFLoader().LastErrorMessage();
  }
  // Releasing nullptr drops whatever players a test left attached, so SDL quits while its
  // functions are still bound. After the unloading test both calls run a second time, with the
  // library already gone.
  void TearDown() override {
    SDLLoader().ReleasePlayer(nullptr);
    FFLoader().UnloadLib(libSDL2);
  }
  // Only the addresses matter: two separate objects give two distinct players although both values
  // are 0.
  const int playerA = 0, playerB = 0;
};

// The marker keeps a removed variable apart from one set to an empty string, which comes back as
// "".
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "<unset>";
}

TEST_F(SDLRuntimeTest, BindingReadsVersionAndDrivers) {
  TSDLVersion version = SDLLoader().SDLVersion();
  EXPECT_EQ(version.major, 2);
  EXPECT_GE(version.minor, 0);
  EXPECT_FALSE(SDLLoader().AudioDrivers().empty());
  EXPECT_FALSE(SDLLoader().VideoDrivers().empty());
  EXPECT_TRUE(SDLLoader().CurrentAudioDriver().empty());
}

TEST_F(SDLRuntimeTest, DriverNamesMatchWithoutCaseAndKeepTheCallersText) {
  // SDL's own dummy video driver insists on the lower-case name, so the video
  // side uses the offscreen driver, which SDL matches without case as well.
  ASSERT_TRUE(SDLLoader().InitSDL(&playerA, "DuMMy", "OffScreen")) << SDLLoader().LastError();
  EXPECT_EQ(Env("SDL_AUDIODRIVER"), "DuMMy");
  EXPECT_EQ(Env("SDL_VIDEODRIVER"), "OffScreen");
  EXPECT_EQ(SDLLoader().CurrentAudioDriver(), "dummy");
  EXPECT_EQ(SDLLoader().CurrentVideoDriver(), "offscreen");
  EXPECT_TRUE(SDLLoader().Initialized());
  EXPECT_EQ(slot::SDL_WasInit(SDL_INIT_AUDIO | SDL_INIT_VIDEO),
            static_cast<Uint32>(SDL_INIT_AUDIO | SDL_INIT_VIDEO));
}

// Each row has one bad name beside a good one, so the message shows which of the two was refused.
TEST_F(SDLRuntimeTest, UnknownDriversAreRejected) {
  struct Case {
    const char* audio;
    const char* video;
    const char* message;
  } cases[] = {
      {"nosuchaudio", "dummy", "Audio driver \"nosuchaudio\" not available"},
      {"dummy", "nosuchvideo", "Video driver \"nosuchvideo\" not available"},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(SDLLoader().InitSDL(&playerA, c.audio, c.video));
    EXPECT_EQ(SDLLoader().LastError(), c.message);
    EXPECT_FALSE(SDLLoader().Initialized());
  }
}

TEST_F(SDLRuntimeTest, EmptyDriverNameRemovesTheVariable) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  // Init may or may not succeed without a named driver; the variables go.
  ASSERT_TRUE(SDLLoader().InitSDL(&playerA, "", "") || !SDLLoader().LastError().empty());
  EXPECT_EQ(Env("SDL_AUDIODRIVER"), "<unset>");
  EXPECT_EQ(Env("SDL_VIDEODRIVER"), "<unset>");
  // The environment outlives the test, so the dummy drivers are named again for whatever runs next
  // in this process.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("SDL_VIDEODRIVER", "dummy", 1);
}

TEST_F(SDLRuntimeTest, SecondPlayerAttachesAndLastReleaseQuits) {
  ASSERT_TRUE(SDLLoader().InitSDL(&playerA, "dummy", "dummy"));
  // Another driver name is not looked at once SDL is up.
  EXPECT_TRUE(SDLLoader().InitSDL(&playerB, "nosuchaudio", "dummy"));
  EXPECT_EQ(SDLLoader().CurrentAudioDriver(), "dummy");
  EXPECT_TRUE(SDLLoader().AttachPlayer(&playerB));

  SDLLoader().ReleasePlayer(&playerA);
  EXPECT_TRUE(SDLLoader().Initialized());
  // With a mask of 0 SDL_WasInit returns every subsystem that is up, so 0 means SDL has quit
  // entirely.
  EXPECT_NE(slot::SDL_WasInit(0), 0u);
  // playerB came in through both InitSDL and AttachPlayer, yet one release is enough: a player is
  // held once, not counted per call.
  SDLLoader().ReleasePlayer(&playerB);
  EXPECT_FALSE(SDLLoader().Initialized());
  EXPECT_EQ(slot::SDL_WasInit(0), 0u);
  EXPECT_TRUE(SDLLoader().CurrentAudioDriver().empty());
  // Attaching joins a running SDL but does not start one; that takes InitSDL.
  EXPECT_FALSE(SDLLoader().AttachPlayer(&playerA));
}

TEST_F(SDLRuntimeTest, ReleasingNoneQuitsWithTwoPlayers) {
  ASSERT_TRUE(SDLLoader().InitSDL(&playerA, "dummy", "dummy"));
  ASSERT_TRUE(SDLLoader().InitSDL(&playerB, "dummy", "dummy"));
  SDLLoader().ReleasePlayer(nullptr);
  EXPECT_FALSE(SDLLoader().Initialized());
  EXPECT_EQ(slot::SDL_WasInit(0), 0u);
  EXPECT_TRUE(SDLLoader().AudioDevices().empty());
}

TEST_F(SDLRuntimeTest, UnloadingSDLQuitsAndEmptiesTheLists) {
  ASSERT_TRUE(SDLLoader().InitSDL(&playerA, "dummy", "dummy"));
  FFLoader().UnloadLib(libSDL2);
  // The loader object outlives the library, so the calls below get empty answers instead of
  // reaching unbound functions.
  ASSERT_TRUE(SDLLoaderExists());
  TSDLVersion version = SDLLoader().SDLVersion();
  EXPECT_EQ(version.major + version.minor + version.patch, 0);
  EXPECT_TRUE(SDLLoader().AudioDrivers().empty());
  EXPECT_TRUE(SDLLoader().VideoDrivers().empty());
  EXPECT_TRUE(SDLLoader().AudioDevices().empty());
  EXPECT_FALSE(SDLLoader().Initialized());
  EXPECT_FALSE(SDLLoader().InitSDL(&playerA, "dummy", "dummy"));
  EXPECT_EQ(SDLLoader().LastError(), "SDL2 not loaded.");
}

}  // namespace
