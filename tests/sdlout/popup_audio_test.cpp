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

// Records which threads pump SDL's events and which make windows, and
// counts the pumps and presents that began while another thread was inside
// a pump or a present, by wrapping those entry-point slots while it exists.
// Install it while no player runs.
class TWindowThreadProbe {
 public:
  TWindowThreadProbe()
      : saved_{slot::SDL_PumpEvents, slot::SDL_CreateWindow, slot::SDL_RenderPresent} {
    Saved() = saved_;
    slot::SDL_PumpEvents = &Pump;
    slot::SDL_CreateWindow = &Create;
    slot::SDL_RenderPresent = &Present;
  }
  ~TWindowThreadProbe() {
    slot::SDL_PumpEvents = saved_.Pump;
    slot::SDL_CreateWindow = saved_.Create;
    slot::SDL_RenderPresent = saved_.Present;
  }
  // Threads that pumped without ever making a window.
  int ForeignPumpers() const {
    std::lock_guard<std::mutex> guard(State().Lock);
    int foreign = 0;
    for (pid_t tid : State().Pumpers)
      if (!State().Creators.count(tid)) ++foreign;
    return foreign;
  }
  int Pumps() const { return State().Pumps.load(); }
  int Presents() const { return State().Presents.load(); }
  int Overlaps() const { return State().Overlaps.load(); }

 private:
  struct TSaved {
    decltype(slot::SDL_PumpEvents) Pump;
    decltype(slot::SDL_CreateWindow) Create;
    decltype(slot::SDL_RenderPresent) Present;
  };
  struct TState {
    std::mutex Lock;
    std::set<pid_t> Pumpers;   // guarded by Lock
    std::set<pid_t> Creators;  // guarded by Lock
    std::atomic<int> Pumps{0};
    std::atomic<int> Presents{0};
    std::atomic<int> Inside{0};  // threads inside a pump or a present
    std::atomic<int> Overlaps{0};
  };
  static TSaved& Saved() {
    static TSaved saved{};
    return saved;
  }
  static TState& State() {
    static TState state;
    return state;
  }
  static void Note(std::set<pid_t>& threads) {
    std::lock_guard<std::mutex> guard(State().Lock);
    threads.insert(static_cast<pid_t>(::syscall(SYS_gettid)));
  }
  template <class F>
  static void Exclusive(F&& call) {
    if (State().Inside.fetch_add(1) > 0) State().Overlaps.fetch_add(1);
    call();
    State().Inside.fetch_sub(1);
  }
  static void Pump() {
    Note(State().Pumpers);
    State().Pumps.fetch_add(1);
    Exclusive([] { Saved().Pump(); });
  }
  static SDL_Window* Create(const char* title, int x, int y, int w, int h, Uint32 flags) {
    Note(State().Creators);
    return Saved().Create(title, x, y, w, h, flags);
  }
  static void Present(SDL_Renderer* renderer) {
    State().Presents.fetch_add(1);
    Exclusive([renderer] { Saved().Present(renderer); });
  }

  TSaved saved_;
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

// Two pop-ups drawing at the same time, the waves of a tone in one and a
// clip's pictures (without its sound: one sound device) in the other: SDL
// runs the renderers' window-event watches on the pumping thread, so one
// player's pump and the other's drawing take turns.
TEST_F(SDLWindowTest, TwoPopUpsDrawInTurn) {
  const std::string files[2] = {Tone4s(), ColourClip(320, 180, 25)};
  TScopedEnv software("SDL_RENDER_DRIVER", "software");
  player_.reset();
  const TWindowThreadProbe probe;
  std::unique_ptr<TRIZovedi> players[2];
  for (int i = 0; i < 2; ++i) {
    ASSERT_FALSE(files[i].empty());
    players[i] = std::make_unique<TRIZovedi>();
    players[i]->SetAudioDriver("dummy");
    players[i]->SetDisableAudio(i == 1);
    ASSERT_TRUE(players[i]->Open(files[i], 0, false)) << players[i]->LastErrorMessage();
    ASSERT_TRUE(
        WaitUntil([&] { return WindowInfo(players[i]->ScreenHandle()).Viewable; }, 10000))
        << players[i]->LastErrorMessage();
  }
  EXPECT_TRUE(ShowsWaves(WaitForShot(players[0]->ScreenHandle(), ShowsWaves, 5000)));
  // Both draw for a while.
  const int presentsBefore = probe.Presents();
  Settle(1500);
  for (auto& player : players) player.reset();
  EXPECT_GT(probe.Presents() - presentsBefore, 10);
  EXPECT_EQ(probe.Overlaps(), 0);
}
