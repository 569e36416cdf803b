// memory_access.h alone: the ready-made streams and the adapter's event
// stream, driven the way a memory connection drives them.

#include "mediasuite/memory_access.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

TEST(MemoryAccessApi, MemoryAndFileStreams) {
  TMemoryStream memory;
  EXPECT_GT(memory.Handle(), 0);
  EXPECT_EQ(memory.Write("abcdef", 6), 6);
  // Reads and writes share one position: after the seek to 2, reading two bytes yields "cd" and
  // leaves the position at 4.
  EXPECT_EQ(memory.Seek(2, soBeginning), 2);
  char two[2];
  EXPECT_EQ(memory.Read(two, 2), 2);
  EXPECT_EQ(std::string(two, 2), "cd");
  EXPECT_EQ(memory.Position(), 4);
  EXPECT_EQ(memory.Size(), 6);
  EXPECT_EQ(memory.Data().size(), 6u);

  const std::string path = std::string(TEST_BINARY_DIR) + "/public_api_stream.bin";
  {
    // The inner scope destroys the writing stream, so the file is closed before it is opened again
    // for reading.
    TFileStream file(path, TFileStream::fmCreate);
    ASSERT_TRUE(file.IsOpen());
    EXPECT_EQ(file.Write("0123456789", 10), 10);
  }
  TFileStream file(path, TFileStream::fmOpenRead);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_EQ(file.Size(), 10);
  // An offset from the end is added to the size: 10 - 3 = 7, leaving exactly the last three bytes
  // to read.
  EXPECT_EQ(file.Seek(-3, soEnd), 7);
  char three[3];
  EXPECT_EQ(file.Read(three, 3), 3);
  EXPECT_EQ(std::string(three, 3), "789");
  // Handles are distinct across both stream kinds, so a number alone identifies one stream.
  EXPECT_NE(memory.Handle(), file.Handle());

  TMemoryStream loaded;
  EXPECT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.Data().size(), 10u);
  std::remove(path.c_str());
}

TEST(MemoryAccessApi, AdapterEventsServeTheStreamsOperations) {
  TMemoryAccessAdapter adapter;
  adapter.SetTriggerEventInMainThread(false);  // handlers on the calling thread
  const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5};
  // The adapter's handlers share this position: OnSeek sets it and OnRead advances it, so the
  // order of calls decides which bytes are read.
  int64_t position = 0;
  std::string opened;
  bool closed = false;
  adapter.OnOpen = [&](TCustomEventStream*, void*, const std::string& privateData, int) {
    opened = privateData;
    return true;
  };
  adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
    // The count is cut to the bytes left, so a read at the end copies nothing and returns 0.
    const int n = std::min<int>(count, static_cast<int>(bytes.size() - position));
    std::copy_n(bytes.begin() + position, n, static_cast<uint8_t*>(buffer));
    position += n;
    return n;
  };
  adapter.OnSeek = [&](TCustomEventStream*, int64_t offset, TSeekOrigin origin) -> int64_t {
    // With soEnd the offset is added to the size, so 0 gives 5; the last branch moves relative to
    // the current position.
    position = origin == soBeginning ? offset
               : origin == soEnd     ? static_cast<int64_t>(bytes.size()) + offset
                                     : position + offset;
    return position;
  };
  adapter.OnClose = [&](TCustomEventStream*) { closed = true; };

  TCustomEventStream* stream = adapter.EventStream();
  ASSERT_NE(stream, nullptr);
  // OpenStream reports success as 0, although the OnOpen handler reports it as true.
  EXPECT_EQ(stream->OpenStream(nullptr, "private", 1), 0);
  EXPECT_TRUE(stream->Opened());
  EXPECT_EQ(stream->PrivateData(), "private");
  EXPECT_EQ(opened, "private");
  // No handler supplies a size directly, so the 5 has to be worked out through the handlers set
  // above.
  EXPECT_EQ(stream->Size(), 5);
  uint8_t buffer[8];
  EXPECT_EQ(stream->Seek(3, soBeginning), 3);
  // Eight bytes are requested, but from position 3 only 5 - 3 = 2 remain, the values 4 and 5. The
  // short count is a normal result, not an error.
  EXPECT_EQ(stream->Read(buffer, 8), 2);
  EXPECT_EQ(buffer[0], 4);
  // An operation whose handler is not set fails with -1 instead of reporting 0 bytes.
  EXPECT_EQ(stream->Write(buffer, 1), -1);  // no OnWrite
  stream->CloseStream();
  EXPECT_TRUE(closed);
  EXPECT_FALSE(stream->Opened());
}

TEST(MemoryAccessApi, RegisteringWithoutTheFormatLibraryFailsQuietly) {
  // Nothing is loaded in this test: the silent registration says no.
  EXPECT_FALSE(RegisterMemoryProtocol(true));
}
