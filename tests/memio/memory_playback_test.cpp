// Playback of "memory:" URLs through the engine and the headless back end:
// a memory stream, a file stream and an adapter's events (on the main
// thread and on the read thread) serve a video+audio clip to the end and
// through a backward seek; refused opens, forged handles and a read that
// waits for a main thread that does not serve end in the normal failure
// path.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "memio/file_stream.h"
#include "memio/memory_access_adapter.h"
#include "memio/memory_stream.h"
#include "tests/memio/memio_support.h"
#include "platform/main_thread.h"

namespace {

constexpr int64_t kSecond = 1000000;

enum TSourceKind { skMemoryStream, skFileStream, skEventsOnMainThread, skEventsOnReadThread };

// The stream a memory URL names, with the records of an adapter's events.
class TSource {
 public:
  TSource(TSourceKind kind, const std::string& path) {
    switch (kind) {
      case skMemoryStream: {
        auto memory = std::make_unique<TMemoryStream>();
        loaded_ = memory->LoadFromFile(path);
        plain_ = std::move(memory);
        break;
      }
      case skFileStream: {
        auto file = std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
        loaded_ = file->IsOpen();
        plain_ = std::move(file);
        break;
      }
      case skEventsOnMainThread:
      case skEventsOnReadThread:
        loaded_ = backing_.LoadFromFile(path);
        adapter_ = std::make_unique<TMemoryAccessAdapter>();
        adapter_->SetTriggerEventInMainThread(kind == skEventsOnMainThread);
        want_main_ = kind == skEventsOnMainThread;
        AttachHandlers();
        break;
    }
  }

  bool Loaded() const { return loaded_; }
  bool HasEvents() const { return adapter_ != nullptr; }
  TStream* Stream() const {
    return adapter_ ? static_cast<TStream*>(adapter_->EventStream()) : plain_.get();
  }

  // Handler calls on the wrong thread stop counting once the player stops
  // (a stop turns main-thread calls off).
  void StopThreadChecks() { checking_ = false; }
  int WrongThread() const { return wrong_thread_; }
  int Reads() const { return reads_; }
  int Seeks() const { return seeks_; }
  int Closes() const { return closes_; }
  std::string OpenedWith() const {
    std::lock_guard<std::mutex> hold(lock_);
    return opened_with_;
  }

 private:
  void Note() {
    if (checking_ && IsMainThread() != want_main_) ++wrong_thread_;
  }

  void AttachHandlers() {
    adapter_->OnOpen = [this](TCustomEventStream*, void*, const std::string& data, int) {
      Note();
      std::lock_guard<std::mutex> hold(lock_);
      opened_with_ = data;
      return true;
    };
    // Backing stream calls come one at a time (one connection).
    adapter_->OnRead = [this](TCustomEventStream*, void* buffer, int count) {
      Note();
      ++reads_;
      return backing_.Read(buffer, count);
    };
    adapter_->OnSeek = [this](TCustomEventStream*, int64_t offset, TSeekOrigin origin) {
      Note();
      ++seeks_;
      return backing_.Seek(offset, origin);
    };
    adapter_->OnClose = [this](TCustomEventStream*) { ++closes_; };
  }

  bool loaded_ = false;
  std::unique_ptr<TStream> plain_;
  TMemoryStream backing_;
  std::unique_ptr<TMemoryAccessAdapter> adapter_;
  bool want_main_ = false;
  std::atomic<bool> checking_{true};
  std::atomic<int> wrong_thread_{0};
  std::atomic<int> reads_{0};
  std::atomic<int> seeks_{0};
  std::atomic<int> closes_{0};
  mutable std::mutex lock_;
  std::string opened_with_;  // guarded by lock_
};

std::string KindName(const ::testing::TestParamInfo<TSourceKind>& info) {
  switch (info.param) {
    case skMemoryStream: return "MemoryStream";
    case skFileStream: return "FileStream";
    case skEventsOnMainThread: return "EventsOnMainThread";
    case skEventsOnReadThread: return "EventsOnReadThread";
  }
  return "Unknown";
}

class MemoryPlaybackTest : public MemoryProtocolTest,
                           public ::testing::WithParamInterface<TSourceKind> {};

// Polls done() without serving main-thread calls; false after 20 s.
bool WaitWithoutServing(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

}  // namespace

TEST_P(MemoryPlaybackTest, PlaysToTheEndThroughABackwardSeek) {
  const std::string clip = AVClip3s();
  ASSERT_FALSE(clip.empty());
  TSource source(GetParam(), clip);
  ASSERT_TRUE(source.Loaded());
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetPositionInterval(100000);

  ASSERT_TRUE(player.OpenMedia(MemoryURL(source.Stream()->Handle()), 0, false, true))
      << player.LastErrorMessage();
  const int64_t duration = recorder.Duration();
  EXPECT_GT(duration, 2 * kSecond);
  ASSERT_TRUE(recorder.WaitForPosition(2 * kSecond));
  player.Seek(kSecond, 0, true);  // a keyframe
  ASSERT_TRUE(recorder.WaitForState(psEnd)) << "no end reported";
  source.StopThreadChecks();

  // Pictures rose past 1.9 s, started again at 1 s and went on to the end
  // of the clip.
  const auto pictures = player.ShownPictures();
  size_t late = 0;
  while (late < pictures.size() && pictures[late].Pts < 1900 * 1000) ++late;
  ASSERT_LT(late, pictures.size());
  size_t rewound = late;
  while (rewound < pictures.size() && pictures[rewound].Pts > 1200 * 1000) ++rewound;
  ASSERT_LT(rewound, pictures.size()) << "no picture after the seek";
  EXPECT_NEAR(static_cast<double>(pictures[rewound].Pts), 1.0 * kSecond, 0.1 * kSecond);
  for (size_t i = rewound + 1; i < pictures.size(); ++i)
    ASSERT_GT(pictures[i].Pts, pictures[i - 1].Pts) << "picture " << i;
  EXPECT_GE(pictures.back().Pts, duration - 200 * 1000);
  EXPECT_EQ(pictures.back().Width, 160);
  EXPECT_NE(pictures[rewound].Checksum, pictures.back().Checksum);

  player.Stop(true);
  TStream* stream = source.Stream();
  if (source.HasEvents()) {
    EXPECT_EQ(source.OpenedWith(), "private data");
    EXPECT_GT(source.Reads(), 0);
    EXPECT_GT(source.Seeks(), 0);
    EXPECT_EQ(source.WrongThread(), 0);
    ASSERT_TRUE(WaitUntil([&] { return source.Closes() == 1; }));
  } else {
    // The connection's close left the stream alive and usable.
    EXPECT_EQ(stream->Seek(0, soBeginning), 0);
    unsigned char header[4] = {};
    EXPECT_EQ(stream->Read(header, 4), 4);
    EXPECT_EQ(header[0], 0x1A);  // Matroska's EBML magic
  }
}

INSTANTIATE_TEST_SUITE_P(Sources, MemoryPlaybackTest,
                         ::testing::Values(skMemoryStream, skFileStream, skEventsOnMainThread,
                                           skEventsOnReadThread),
                         KindName);

// OnOpen answering false, forged handles and a memory scheme without a
// stream fail the open the normal way (OnOpenFailed, OpenMedia false).
TEST_F(MemoryProtocolTest, RefusedAndForgedOpensFail) {
  TMemoryAccessAdapter adapter;
  adapter.SetTriggerEventInMainThread(false);
  std::atomic<int> refusals{0};
  adapter.OnOpen = [&](TCustomEventStream*, void*, const std::string&, int) {
    ++refusals;
    return false;
  };
  int64_t freedHandle = 0;
  {
    TMemoryStream freed;
    freedHandle = freed.Handle();
  }
  const std::string urls[] = {
      MemoryURL(adapter.EventStream()->Handle()),
      "memory:0:x",
      MemoryURL(INT64_MAX),
      MemoryURL(freedHandle),
      "memory:forged:x",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    TPlaybackRecorder recorder;
    THeadlessPlayer player;
    recorder.Attach(player);
    player.SetTriggerEventInMainThread(false);
    EXPECT_FALSE(player.OpenMedia(url, 0, false, true));
    ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() == 1; }));
    EXPECT_EQ(recorder.FileOpens(), 0);
  }
  EXPECT_EQ(refusals, 1);
  EXPECT_FALSE(adapter.EventStream()->Opened());
}

// The read thread's open waits for an OnOpen on a main thread that serves
// nothing: the player's Timeout interrupts the wait and the open fails. The
// abandoned handler runs when the main thread serves again.
TEST_F(MemoryProtocolTest, TimeoutEndsAWaitForTheMainThread) {
  TMemoryAccessAdapter adapter;
  std::atomic<int> opens{0};
  adapter.OnOpen = [&](TCustomEventStream*, void*, const std::string&, int) {
    ++opens;
    return true;
  };
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetTimeout(300);
  ASSERT_TRUE(player.OpenMedia(MemoryURL(adapter.EventStream()->Handle()), 0, false, false));
  ASSERT_TRUE(WaitWithoutServing([&] { return recorder.OpenFailures() == 1; }));
  EXPECT_NE(player.LastErrorMessage().find("connecting/reading timeout"), std::string::npos)
      << player.LastErrorMessage();
  EXPECT_EQ(opens, 0);
  EXPECT_FALSE(adapter.EventStream()->Opened());
  ASSERT_TRUE(WaitUntil([&] { return opens == 1; }));
}

// Opens that fail after the connection was made close it exactly once:
// data that is no media (the format library gives up) and a clip whose only
// stream is disabled (the engine gives up after the library's open).
TEST_F(MemoryProtocolTest, FailedOpensCloseTheConnectionOnce) {
  const std::string tone = Tone2s();
  ASSERT_FALSE(tone.empty());
  for (bool media : {false, true}) {
    SCOPED_TRACE(media ? "audio disabled" : "no media");
    TMemoryStream data(std::vector<uint8_t>(4096, 0x5A));
    if (media) {
      ASSERT_TRUE(data.LoadFromFile(tone));
    }
    TMemoryAccessAdapter adapter;
    adapter.SetTriggerEventInMainThread(false);
    std::atomic<int> opens{0}, closes{0};
    adapter.OnOpen = [&](TCustomEventStream*, void*, const std::string&, int) {
      ++opens;
      return true;
    };
    adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
      return data.Read(buffer, count);
    };
    adapter.OnSeek = [&](TCustomEventStream*, int64_t offset, TSeekOrigin origin) {
      return data.Seek(offset, origin);
    };
    adapter.OnClose = [&](TCustomEventStream*) { ++closes; };
    TPlaybackRecorder recorder;
    {
      THeadlessPlayer player;
      recorder.Attach(player);
      player.SetTriggerEventInMainThread(false);
      player.SetDisableAudio(media);
      EXPECT_FALSE(player.OpenMedia(MemoryURL(adapter.EventStream()->Handle()), 0, false, true));
      ASSERT_TRUE(WaitUntil([&] { return recorder.OpenFailures() == 1; }));
    }
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(adapter.EventStream()->Opened());
  }
}

// A stream whose seeks all fail, serving an MP4 with its index at the end:
// the playback does not retry for ever but ends with a text that names the
// failure, after a bounded number of tries.
TEST_F(MemoryProtocolTest, FailingSeeksEndThePlaybackWithAnError) {
  const std::string clip =
      MakeMedia("pb_av_3s_index_at_end.mp4",
                "-f lavfi -i testsrc=size=160x120:rate=25:duration=3 "
                "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=3 "
                "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k");
  ASSERT_FALSE(clip.empty());
  TMemoryStream data;
  ASSERT_TRUE(data.LoadFromFile(clip));
  TMemoryAccessAdapter adapter;
  adapter.SetTriggerEventInMainThread(false);
  std::atomic<int> seeks{0};
  adapter.OnOpen = [](TCustomEventStream*, void*, const std::string&, int) { return true; };
  adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
    return data.Read(buffer, count);
  };
  adapter.OnSeek = [&](TCustomEventStream*, int64_t, TSeekOrigin) -> int64_t {
    ++seeks;
    return -1;
  };
  TPlaybackRecorder recorder;
  THeadlessPlayer player;
  recorder.Attach(player);
  player.SetTriggerEventInMainThread(false);
  player.SetEndAction(1);
  player.OpenMedia(MemoryURL(adapter.EventStream()->Handle()), 0, false, false);
  ASSERT_TRUE(WaitUntil(
      [&] { return recorder.OpenFailures() > 0 || recorder.CountState(psStop) > 0; }, 30000))
      << seeks.load() << " seeks, and the playback goes on";
  EXPECT_FALSE(player.LastErrorMessage().empty());
  player.Stop(true);
  const int seeksAtEnd = seeks.load();
  WaitUntil([] { return false; }, 300);
  EXPECT_EQ(seeks.load(), seeksAtEnd) << "seeks went on after the end";
}
