// The SDL player torn down while its open is blocked on a server that
// accepts and never answers, into a widget and into a pop-up: the
// destructor cancels the open at once (instead of running into the
// minute-long Timeout) and the connection is closed. The time bound (half
// the Timeout) only tells a cancelled open from one that waited.

#include <chrono>
#include <memory>
#include <string>

#include "tests/sdlout/window_rig.h"
#include "tests/support/test_servers.h"

TEST_F(SDLWindowTest, DestroyingDuringABlockedOpenCancelsIt) {
  TVideoWindow window;
  for (const bool inWidget : {true, false}) {
    SCOPED_TRACE(inWidget ? "widget" : "pop-up");
    TSilentServer server;
    auto player = std::make_unique<TRIZovedi>();
    player->SetAudioDriver("dummy");
    player->SetTimeout(60000);
    if (inWidget) window.Widget().SetPlayer(player.get());
    ASSERT_TRUE(player->Open(server.Url("http", "/clip.mkv"),
                             inWidget ? window.Widget().Handle() : 0, false));
    ASSERT_TRUE(WaitUntil([&] { return server.Accepted() > 0; }, 10000));
    const auto start = std::chrono::steady_clock::now();
    if (inWidget) window.Widget().SetPlayer(nullptr);
    player.reset();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // Half the Timeout: a cancelled open, not one that ran into its time-out.
    EXPECT_LT(ms, 30000) << "the destructor waited for the open";
    EXPECT_TRUE(WaitUntil([&] { return server.OpenConnections() == 0; }, 5000));
  }
}
