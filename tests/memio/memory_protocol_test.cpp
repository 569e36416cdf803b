// The five memory-protocol callbacks on a connection object like the
// engine's: handle lookup, access flags, seeks and size requests, event
// streams and plain streams, and the registration.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "binding/av_format_slots.h"
#include "memio/event_stream.h"
#include "memio/file_stream.h"
#include "memio/memory_access_adapter.h"
#include "memio/memory_stream.h"
#include "tests/memio/memio_support.h"

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// An event stream whose handlers run on the calling thread and record what
// they were asked, served from a memory stream.
struct TRecordingStream {
  TCustomEventStream stream;
  TMemoryStream data{Bytes("0123456789")};
  std::vector<std::pair<int64_t, TSeekOrigin>> seeks;
  std::vector<std::string> opens;
  int closes = 0;

  TRecordingStream() {
    stream.SetTriggerEventInMainThread(false);
    stream.OnOpen = [this](TCustomEventStream*, void*, const std::string& data, int) {
      opens.push_back(data);
      return true;
    };
    stream.OnClose = [this](TCustomEventStream*) { ++closes; };
    stream.OnSeek = [this](TCustomEventStream*, int64_t offset, TSeekOrigin origin) {
      seeks.emplace_back(offset, origin);
      return data.Seek(offset, origin);
    };
    stream.OnRead = [this](TCustomEventStream*, void* buffer, int count) {
      return data.Read(buffer, count);
    };
  }
};

}  // namespace

TEST_F(MemoryProtocolTest, RegistrationFillsTheSuitesHookAndFailsWithoutOne) {
  const MemoryProtocolCallbacks registered = CurrentMemoryProtocolCallbacks();
  EXPECT_EQ(registered.open, &MemoryOpen);
  EXPECT_EQ(registered.read, &MemoryRead);
  EXPECT_EQ(registered.write, &MemoryWrite);
  EXPECT_EQ(registered.seek, &MemorySeek);
  EXPECT_EQ(registered.close, &MemoryClose);

  // A format library without any hook.
  const auto hook = std::exchange(slot::qivra_set_memory_protocol_callback, nullptr);
  EXPECT_FALSE(RegisterMemoryProtocol(true));
  try {
    RegisterMemoryProtocol(false);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(),
                 "Failed to hack memory protocol. FFmpeg doesn't support register external "
                 "protocol since ffmpeg 3.1.x.");
  }
  slot::qivra_set_memory_protocol_callback = hook;
}

// Handle 0, a number never handed out, the key of a freed stream and text
// fail the open with -1 and leave the record untouched.
TEST_F(MemoryProtocolTest, ForgedHandlesFailTheOpen) {
  int64_t freedHandle = 0;
  {
    TMemoryStream freed;
    freedHandle = freed.Handle();
  }
  const std::string urls[] = {
      "memory:0:x",
      MemoryURL(INT64_MAX),
      MemoryURL(freedHandle),
      "memory:not-a-number:x",
      "memory:",
      "",
  };
  for (const std::string& url : urls) {
    SCOPED_TRACE(url);
    TFakeConnection connection;
    EXPECT_EQ(connection.Open(url, 1), -1);
    EXPECT_EQ(connection.Record().Stream, nullptr);
    EXPECT_EQ(connection.Record().Connection, nullptr);
    unsigned char buffer[4];
    EXPECT_EQ(MemoryRead(connection.Get(), buffer, 4), -1);
    EXPECT_EQ(MemorySeek(connection.Get(), 0, SEEK_SET), -1);
    EXPECT_EQ(MemoryClose(connection.Get()), 0);
  }
  EXPECT_EQ(MemoryOpen(nullptr, "memory:1:x", 1), -1);
  EXPECT_EQ(MemoryOpen(TFakeConnection().Get(), nullptr, 1), -1);
}

// A plain stream works without events; the connection's close leaves it
// alive and usable.
TEST_F(MemoryProtocolTest, PlainStreamsAreUsedDirectly) {
  const std::string path = std::string(TEST_BINARY_DIR) + "/memio_plain_stream.bin";
  {
    TFileStream create(path, TFileStream::fmCreate);
    ASSERT_TRUE(create.IsOpen());
    ASSERT_EQ(create.Write("0123456789", 10), 10);
  }
  auto memory = std::make_unique<TMemoryStream>(Bytes("0123456789"));
  auto file = std::make_unique<TFileStream>(path, TFileStream::fmOpenRead);
  ASSERT_TRUE(file->IsOpen());
  for (TStream* stream : {static_cast<TStream*>(memory.get()), static_cast<TStream*>(file.get())}) {
    TFakeConnection connection;
    ASSERT_EQ(connection.Open(MemoryURL(stream->Handle()), 1), 0);
    EXPECT_EQ(connection.Record().Stream, stream);
    EXPECT_EQ(connection.Record().Connection, connection.Get());
    EXPECT_EQ(connection.Record().Flags, 1);
    unsigned char buffer[4] = {};
    EXPECT_EQ(MemorySeek(connection.Get(), 6, SEEK_SET), 6);
    EXPECT_EQ(MemoryRead(connection.Get(), buffer, 4), 4);
    EXPECT_EQ(std::memcmp(buffer, "6789", 4), 0);
    EXPECT_EQ(MemoryRead(connection.Get(), buffer, 4), 0);
    EXPECT_EQ(MemorySeek(connection.Get(), 0, AVSEEK_SIZE), 10);
    EXPECT_EQ(MemorySeek(connection.Get(), -3, SEEK_END), 7);
    EXPECT_EQ(MemoryClose(connection.Get()), 0);
    // Still registered and readable.
    EXPECT_EQ(stream->Seek(0, soBeginning), 0);
    EXPECT_EQ(stream->Read(buffer, 2), 2);
    TFakeConnection again;
    EXPECT_EQ(again.Open(MemoryURL(stream->Handle()), 1), 0);
  }
}

// Reads need flags 1 or 3, writes 2 or 3; anything else is -1 without
// reaching the stream.
TEST_F(MemoryProtocolTest, AccessFlagsGateReadsAndWrites) {
  struct Case {
    int flags;
    bool canRead;
    bool canWrite;
  } cases[] = {{1, true, false}, {2, false, true}, {3, true, true}, {0, false, false},
               {5, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE("flags " + std::to_string(c.flags));
    TMemoryStream stream(Bytes("abcd"));
    TFakeConnection connection;
    ASSERT_EQ(connection.Open(MemoryURL(stream.Handle()), c.flags), 0);
    unsigned char buffer[2] = {};
    EXPECT_EQ(MemoryRead(connection.Get(), buffer, 2), c.canRead ? 2 : -1);
    const unsigned char text[2] = {'X', 'Y'};
    EXPECT_EQ(MemoryWrite(connection.Get(), text, 2), c.canWrite ? 2 : -1);
    const std::string expected = !c.canWrite ? "abcd" : c.canRead ? "abXY" : "XYcd";
    EXPECT_EQ(std::string(stream.Data().begin(), stream.Data().end()), expected);
  }
}

// Open and close reach the events with the private data whole; a refused
// open fails with -1 and leaves the stream closed.
TEST_F(MemoryProtocolTest, EventStreamOpenAndClose) {
  TRecordingStream recording;
  TCustomEventStream& stream = recording.stream;
  const struct {
    std::string url;
    const char* privateData;
  } cases[] = {
      {"memory:" + std::to_string(stream.Handle()), ""},
      {"memory:" + std::to_string(stream.Handle()) + ":", ""},
      {MemoryURL(stream.Handle(), "a:b:c"), "a:b:c"},
      {MemoryURL(stream.Handle(), "C:\\media\\clip.mkv:2"), "C:\\media\\clip.mkv:2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    TFakeConnection connection;
    ASSERT_EQ(connection.Open(c.url, 3), 0);
    EXPECT_TRUE(stream.Opened());
    EXPECT_EQ(recording.opens.back(), c.privateData);
    EXPECT_EQ(stream.PrivateData(), c.privateData);
    EXPECT_EQ(stream.Connection(), connection.Get());
    EXPECT_EQ(stream.Flags(), 3);
    EXPECT_EQ(connection.Record().Stream, &stream);
    const int closes = recording.closes;
    EXPECT_EQ(MemoryClose(connection.Get()), 0);
    EXPECT_EQ(recording.closes, closes + 1);
    EXPECT_FALSE(stream.Opened());
  }

  stream.OnOpen = [](TCustomEventStream*, void*, const std::string&, int) { return false; };
  TFakeConnection refused;
  EXPECT_EQ(refused.Open(MemoryURL(stream.Handle()), 1), -1);
  EXPECT_FALSE(stream.Opened());
  EXPECT_EQ(refused.Record().Stream, nullptr);

  // Without any OnOpen the open is accepted.
  stream.OnOpen = nullptr;
  TFakeConnection accepted;
  EXPECT_EQ(accepted.Open(MemoryURL(stream.Handle()), 1), 0);
  EXPECT_TRUE(stream.Opened());
}

// Unassigned read, write and seek handlers make the operations -1.
TEST_F(MemoryProtocolTest, UnassignedHandlersFail) {
  TCustomEventStream stream;
  stream.SetTriggerEventInMainThread(false);
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(stream.Handle()), 3), 0);
  unsigned char buffer[8];
  for (int i = 0; i < 3; ++i) EXPECT_EQ(MemoryRead(connection.Get(), buffer, 8), -1);
  EXPECT_EQ(MemoryWrite(connection.Get(), buffer, 8), -1);
  EXPECT_EQ(MemorySeek(connection.Get(), 0, SEEK_SET), -1);
  EXPECT_EQ(MemorySeek(connection.Get(), 0, AVSEEK_SIZE), -1);
  EXPECT_EQ(MemoryClose(connection.Get()), 0);
}

// A size request is three seeks: (0, current), (0, end), (position,
// beginning); a force flag above the origin bits is dropped.
TEST_F(MemoryProtocolTest, SizeRequestsAndForcedSeeks) {
  TRecordingStream recording;
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(recording.stream.Handle()), 1), 0);
  ASSERT_EQ(MemorySeek(connection.Get(), 4, SEEK_SET), 4);
  recording.seeks.clear();

  EXPECT_EQ(MemorySeek(connection.Get(), 0, AVSEEK_SIZE), 10);
  const std::vector<std::pair<int64_t, TSeekOrigin>> sizeSeeks = {
      {0, soCurrent}, {0, soEnd}, {4, soBeginning}};
  EXPECT_EQ(recording.seeks, sizeSeeks);
  EXPECT_EQ(recording.data.Position(), 4);

  recording.seeks.clear();
  EXPECT_EQ(MemorySeek(connection.Get(), 2, SEEK_CUR | AVSEEK_FORCE), 6);
  EXPECT_EQ(MemorySeek(connection.Get(), -1, SEEK_END | AVSEEK_FORCE), 9);
  const std::vector<std::pair<int64_t, TSeekOrigin>> forced = {{2, soCurrent}, {-1, soEnd}};
  EXPECT_EQ(recording.seeks, forced);
  // An origin the stream does not know goes nowhere.
  EXPECT_EQ(MemorySeek(connection.Get(), 0, 3), -1);
  EXPECT_EQ(recording.seeks.size(), 2u);
}

// A handler's exception does not pass into the library: the operation
// fails.
TEST_F(MemoryProtocolTest, HandlerExceptionsFailTheOperation) {
  TCustomEventStream stream;
  stream.SetTriggerEventInMainThread(false);
  stream.OnRead = [](TCustomEventStream*, void*, int) -> int { throw std::runtime_error("read"); };
  stream.OnSeek = [](TCustomEventStream*, int64_t, TSeekOrigin) -> int64_t { throw 42; };
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(stream.Handle()), 1), 0);
  unsigned char buffer[4];
  EXPECT_EQ(MemoryRead(connection.Get(), buffer, 4), -1);
  EXPECT_EQ(MemorySeek(connection.Get(), 0, SEEK_SET), -1);
  stream.OnOpen = [](TCustomEventStream*, void*, const std::string&, int) -> bool {
    throw std::runtime_error("open");
  };
  TFakeConnection refused;
  EXPECT_EQ(refused.Open(MemoryURL(stream.Handle()), 1), -1);
}

// The adapter publishes its stream's switch and events; the sender is the
// stream.
TEST_F(MemoryProtocolTest, AdapterPublishesItsStream) {
  TMemoryAccessAdapter adapter;
  TCustomEventStream* stream = adapter.EventStream();
  ASSERT_NE(stream, nullptr);
  EXPECT_TRUE(adapter.TriggerEventInMainThread());
  EXPECT_TRUE(stream->TriggerEventInMainThread());
  adapter.SetTriggerEventInMainThread(false);
  EXPECT_FALSE(stream->TriggerEventInMainThread());

  TCustomEventStream* sender = nullptr;
  adapter.OnRead = [&](TCustomEventStream* s, void*, int count) {
    sender = s;
    return count;
  };
  EXPECT_TRUE(stream->OnRead.Assigned());
  TFakeConnection connection;
  ASSERT_EQ(connection.Open(MemoryURL(stream->Handle()), 1), 0);
  unsigned char buffer[3];
  EXPECT_EQ(MemoryRead(connection.Get(), buffer, 3), 3);
  EXPECT_EQ(sender, stream);
}
