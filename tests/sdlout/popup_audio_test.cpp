// Audio-only files in a pop-up window, again and again: the pop-up opens at
// once and shows the tone's waves while it is made, drawn and destroyed on
// the play thread, with no other thread reading the window system's events
// meanwhile. Half the plays end at the end of the file, half are cut short
// by destroying the player while it draws. SDL on X11 breaks (crashes or
// hangs at random) when one thread reads the window system's events while
// another makes, draws or destroys a window; the probe below checks that
// only the window's own thread reads them.

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "binding/sdl2_slots.h"

#include "tests/sdlout/window_rig.h"

namespace {

// 0.6 s of a 1 kHz tone in Ogg Opus.
std::string ShortOpusTone() {
  return MakeMedia("tone_1k_0.6s.opus",
                   "-f lavfi -i sine=frequency=1000:sample_rate=48000:duration=0.6 -c:a libopus "
                   "-b:a 64k");
}

bool ShowsWaves(const TShot& shot) {
  int white = 0;
  for (int y = 0; y < shot.Height(); y += 2)
    for (int x = 0; x < shot.Width(); x += 2) white += Near(shot.At(x, y), TRGB{255, 255, 255}, 30);
  return white > 10;
}

// Sets an environment variable for the life of the object.
class TScopedEnv {
 public:
  TScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    ::setenv(name, value, 1);
  }
  ~TScopedEnv() {
    if (had_)
      ::setenv(name_, old_.c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Records which threads pump SDL's events and which make windows, by
// wrapping the two entry-point slots while it exists. Install it while no
// player runs.
class TWindowThreadProbe {
 public:
  TWindowThreadProbe() : pump_(slot::SDL_PumpEvents), create_(slot::SDL_CreateWindow) {
    Saved() = {pump_, create_};
    slot::SDL_PumpEvents = &Pump;
    slot::SDL_CreateWindow = &Create;
  }
  ~TWindowThreadProbe() {
    slot::SDL_PumpEvents = pump_;
    slot::SDL_CreateWindow = create_;
  }
  // Threads that pumped without ever making a window.
  int ForeignPumpers() const {
    std::lock_guard<std::mutex> guard(Lock());
    int foreign = 0;
    for (pid_t tid : Pumpers())
      if (!Creators().count(tid)) ++foreign;
    return foreign;
  }
  int Pumps() const { return PumpCount().load(); }

 private:
  struct TSaved {
    decltype(slot::SDL_PumpEvents) Pump;
    decltype(slot::SDL_CreateWindow) Create;
  };
  static TSaved& Saved() {
    static TSaved saved{};
    return saved;
  }
  static std::mutex& Lock() {
    static std::mutex lock;
    return lock;
  }
  static std::set<pid_t>& Pumpers() {
    static std::set<pid_t> tids;  // guarded by Lock()
    return tids;
  }
  static std::set<pid_t>& Creators() {
    static std::set<pid_t> tids;  // guarded by Lock()
    return tids;
  }
  static std::atomic<int>& PumpCount() {
    static std::atomic<int> count{0};
    return count;
  }
  static void Pump() {
    {
      std::lock_guard<std::mutex> guard(Lock());
      Pumpers().insert(static_cast<pid_t>(::syscall(SYS_gettid)));
    }
    PumpCount().fetch_add(1);
    Saved().Pump();
  }
  static SDL_Window* Create(const char* title, int x, int y, int w, int h, Uint32 flags) {
    {
      std::lock_guard<std::mutex> guard(Lock());
      Creators().insert(static_cast<pid_t>(::syscall(SYS_gettid)));
    }
    return Saved().Create(title, x, y, w, h, flags);
  }

  decltype(slot::SDL_PumpEvents) pump_;
  decltype(slot::SDL_CreateWindow) create_;
};

// Counts the times one thread pumped SDL's events or presented a picture
// while another thread was inside either call, by wrapping the two slots
// while it exists. Install it while no player runs.
class TWindowCallOverlapProbe {
 public:
  TWindowCallOverlapProbe() : pump_(slot::SDL_PumpEvents), present_(slot::SDL_RenderPresent) {
    Saved() = {pump_, present_};
    slot::SDL_PumpEvents = &Pump;
    slot::SDL_RenderPresent = &Present;
  }
  ~TWindowCallOverlapProbe() {
    slot::SDL_PumpEvents = pump_;
    slot::SDL_RenderPresent = present_;
  }
  int Overlaps() const { return State().Overlaps.load(); }
  int Presents() const { return State().Presents.load(); }

 private:
  struct TSaved {
    decltype(slot::SDL_PumpEvents) Pump;
    decltype(slot::SDL_RenderPresent) Present;
  };
  struct TState {
    std::atomic<int> Inside{0};
    std::atomic<int> Overlaps{0};
    std::atomic<int> Presents{0};
  };
  static TSaved& Saved() {
    static TSaved saved{};
    return saved;
  }
  static TState& State() {
    static TState state;
    return state;
  }
  template <class F>
  static void Enter(F&& call) {
    if (State().Inside.fetch_add(1) > 0) State().Overlaps.fetch_add(1);
    call();
    State().Inside.fetch_sub(1);
  }
  static void Pump() { Enter([] { Saved().Pump(); }); }
  static void Present(SDL_Renderer* renderer) {
    State().Presents.fetch_add(1);
    Enter([renderer] { Saved().Present(renderer); });
  }

  decltype(slot::SDL_PumpEvents) pump_;
  decltype(slot::SDL_RenderPresent) present_;
};

}  // namespace

TEST_F(SDLWindowTest, AudioOnlyFilesPlayInPopUpsAgainAndAgain) {
  const std::string tone = ShortOpusTone();
  ASSERT_FALSE(tone.empty());
  TScopedEnv software("SDL_RENDER_DRIVER", "software");
  player_.reset();
  const TWindowThreadProbe probe;
  constexpr int kPlays = 40;
  int wavesSeen = 0;
  for (int i = 0; i < kPlays; ++i) {
    SCOPED_TRACE("play " + std::to_string(i));
    auto player = std::make_unique<TRIZovedi>();
    player->SetAudioDriver("dummy");
    player->SetEndAction(1);
    ASSERT_TRUE(player->Open(tone, 0, false)) << player->LastErrorMessage();
    ASSERT_TRUE(WaitUntil([&] { return WindowInfo(player->ScreenHandle()).Viewable; }, 10000))
        << player->LastErrorMessage();
    const uintptr_t popup = player->ScreenHandle();
    const TShot shot = WaitForShot(popup, ShowsWaves, 3000);
    if (!shot.Empty() && ShowsWaves(shot)) ++wavesSeen;
    if (i % 2 == 0) {
      // Played to its end: the stop closes the pop-up.
      ASSERT_TRUE(WaitUntil([&] { return player->PlayState() == psStop; }, 10000));
    }
    player.reset();
    EXPECT_FALSE(WindowInfo(popup).Exists);
  }
  // The waves may be gone from a pop-up by the time of its screenshot when
  // the file ends; most plays show them.
  EXPECT_GE(wavesSeen, kPlays / 2);
  // SDL read the window system's events only on the threads that made the
  // windows (the play threads), and it did read them.
  EXPECT_EQ(probe.ForeignPumpers(), 0);
  EXPECT_GT(probe.Pumps(), 0);
}

// Two pop-ups drawing the waves of a tone at the same time: SDL runs the
// renderers' window-event watches on the pumping thread, so one player's
// pump and the other's drawing take turns; both pop-ups show the waves.
TEST_F(SDLWindowTest, TwoPopUpsDrawInTurn) {
  const std::string tone = Tone4s();
  ASSERT_FALSE(tone.empty());
  TScopedEnv software("SDL_RENDER_DRIVER", "software");
  player_.reset();
  const TWindowCallOverlapProbe probe;
  std::unique_ptr<TRIZovedi> players[2];
  for (auto& player : players) {
    player = std::make_unique<TRIZovedi>();
    player->SetAudioDriver("dummy");
    ASSERT_TRUE(player->Open(tone, 0, false)) << player->LastErrorMessage();
  }
  for (auto& player : players) {
    ASSERT_TRUE(WaitUntil([&] { return WindowInfo(player->ScreenHandle()).Viewable; }, 10000))
        << player->LastErrorMessage();
    EXPECT_TRUE(ShowsWaves(WaitForShot(player->ScreenHandle(), ShowsWaves, 5000)));
  }
  // Both draw for a while.
  const int presentsBefore = probe.Presents();
  Settle(1500);
  for (auto& player : players) player.reset();
  EXPECT_GT(probe.Presents() - presentsBefore, 10);
  EXPECT_EQ(probe.Overlaps(), 0);
}
