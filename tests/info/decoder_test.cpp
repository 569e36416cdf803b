// The media information component: its values, stream queries, messages
// and attach/detach rules, on inputs opened by the test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "info/ff_decoder.h"
#include "logging/log_output.h"
#include "logging/logger.h"
#include "tests/info/info_media.h"

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// One collected log line with its level, as the logger's handler received it.
struct TMessage {
  TLogLevel Level;
  std::string Line;
};

// Loads the libraries and collects the components' log lines, delivered
// synchronously on the thread that logs them.
class DecoderTest : public InfoLibrariesTest {
 protected:
  void SetUp() override {
    InfoLibrariesTest::SetUp();
    // Synchronous output and the handler setting below let a test read its messages right after
    // the call that logs them, without waiting or running an event loop.
    SetSyncLogOutput(true);
    logger_ = std::make_unique<TFFLogger>();
    logger_->SetTriggerEventInMainThread(false);
    // The library's own output (sent by the logger) is not collected.
    logger_->OnLog = [this](const TFFBaseComponent* sender, int, TLogLevel level,
                             const std::string& line) {
      if (sender == logger_.get()) return;
      // The handler runs on whichever thread logs, so the list is shared with the test thread only
      // under the lock.
      std::lock_guard<std::mutex> lock(lock_);
      messages_.push_back({level, line});
    };
  }
  // The logger goes first, while the lock and the list its handler uses still exist. Left to the
  // member destructors it would go last, because members are destroyed in reverse order of
  // declaration.
  void TearDown() override {
    logger_.reset();
    SetSyncLogOutput(false);
  }

  // The messages logged so far; forgets them.
  std::vector<TMessage> Messages() {
    std::lock_guard<std::mutex> lock(lock_);
    // Moving out leaves the member empty, and the result is built before the lock is released, so
    // no message is lost or returned twice.
    return std::move(messages_);
  }

  // Exactly one message was logged, at `level`, by an unnamed decoder, with
  // `text`.
  void ExpectOneMessage(TLogLevel level, const std::string& text) {
    // Taking the messages also clears them, so every call checks just what was logged since the
    // previous one. A test must therefore call this after each step that logs, or the next count
    // will be too high.
    const std::vector<TMessage> messages = Messages();
    // Stops this helper before the element accesses below when the list is empty.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].Level, level);
    // The component name would stand between the dot and the bracket; these decoders have none.
    EXPECT_THAT(messages[0].Line, HasSubstr("[TFFDecoder.] "));
    EXPECT_THAT(messages[0].Line, EndsWith(text));
  }

  std::unique_ptr<TFFLogger> logger_;
  std::mutex lock_;
  std::vector<TMessage> messages_;  // guarded by lock_
};

// The state of a decoder without a context, shared by the tests for a new decoder, a detached one
// and one whose attach failed. The value -1 keeps "no input" apart from a real count of 0.
void ExpectNothingAttached(const TFFDecoder& decoder) {
  EXPECT_EQ(decoder.FormatContext(), nullptr);
  EXPECT_FALSE(decoder.OwnsContext());
  EXPECT_EQ(decoder.FileSize(), -1);
  EXPECT_EQ(decoder.StreamCount(), -1);
  EXPECT_EQ(decoder.ProgramCount(), -1);
  EXPECT_EQ(decoder.AudioStreamCount(), -1);
  EXPECT_EQ(decoder.VideoStreamCount(), -1);
  EXPECT_EQ(decoder.SubtitleStreamCount(), -1);
  EXPECT_EQ(decoder.FirstAudioStream(), -1);
  EXPECT_EQ(decoder.FirstVideoStream(), -1);
  EXPECT_EQ(decoder.FirstSubtitleStream(), -1);
}

TEST_F(DecoderTest, WithoutInputEverythingIsMinusOneAndQueriesWarn) {
  TFFDecoder decoder;
  ExpectNothingAttached(decoder);
  EXPECT_TRUE(decoder.TriggerEventInMainThread());

  // The single message expected next also shows that the getters called above log nothing, since
  // theirs would still be in the list.
  EXPECT_EQ(decoder.FileInfo(), "");
  ExpectOneMessage(llWarning, "file not loaded.");
  EXPECT_EQ(decoder.LastError(), "file not loaded.");

  EXPECT_FALSE(decoder.IsAudioStream(0));
  ExpectOneMessage(llWarning, "file not loaded.");
  EXPECT_FALSE(decoder.IsVideoStream(0));
  ExpectOneMessage(llWarning, "file not loaded.");
  EXPECT_FALSE(decoder.IsSubtitleStream(0));
  ExpectOneMessage(llWarning, "file not loaded.");
  EXPECT_FALSE(decoder.Seek(0, 0));
  ExpectOneMessage(llWarning, "file not loaded.");
}

// The input holds audio, video, audio and subtitle in that order, so the first audio stream is 0,
// the first video stream 1 and the first subtitle stream 3.
TEST_F(DecoderTest, CountsFirstStreamsAndTypeQueries) {
  const std::string path = StreamsMkv();
  ASSERT_FALSE(path.empty());
  TOpenedInput input(path);
  ASSERT_NE(input.get(), nullptr);
  TFFDecoder decoder;
  decoder.AttachFormatContext(input.get());

  EXPECT_EQ(decoder.FormatContext(), input.get());
  EXPECT_FALSE(decoder.OwnsContext());
  EXPECT_EQ(decoder.FileSize(), static_cast<int64_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(decoder.StreamCount(), 4);
  // With an input attached, a container without programs reports 0, not -1.
  EXPECT_EQ(decoder.ProgramCount(), 0);
  EXPECT_EQ(decoder.AudioStreamCount(), 2);
  EXPECT_EQ(decoder.VideoStreamCount(), 1);
  EXPECT_EQ(decoder.SubtitleStreamCount(), 1);
  EXPECT_EQ(decoder.FirstAudioStream(), 0);
  EXPECT_EQ(decoder.FirstVideoStream(), 1);
  EXPECT_EQ(decoder.FirstSubtitleStream(), 3);

  // Expected answers by stream index, one row per stream; exactly one type is true in each.
  const struct {
    bool Audio, Video, Subtitle;
  } types[] = {{true, false, false}, {false, true, false}, {true, false, false},
               {false, false, true}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(decoder.IsAudioStream(i), types[i].Audio) << "stream " << i;
    EXPECT_EQ(decoder.IsVideoStream(i), types[i].Video) << "stream " << i;
    EXPECT_EQ(decoder.IsSubtitleStream(i), types[i].Subtitle) << "stream " << i;
  }
  // Queries with a valid index stay silent even when the answer is false.
  EXPECT_THAT(Messages(), IsEmpty());

  // Four streams make 3 the last valid index, so 4 and -1 test both ends. A bad index is logged as
  // an error, whereas a missing input is only a warning.
  EXPECT_FALSE(decoder.IsAudioStream(4));
  ExpectOneMessage(llError, "stream index #4 is invalid.");
  EXPECT_EQ(decoder.LastError(), "stream index #4 is invalid.");
  EXPECT_FALSE(decoder.IsVideoStream(-1));
  ExpectOneMessage(llError, "stream index #-1 is invalid.");
}

// Video stream 0 belongs to both programs but counts once. With no subtitle stream the count is 0,
// while the index of the first one is still -1.
TEST_F(DecoderTest, ProgramsAreCounted) {
  TOpenedInput input(ProgramsTs());
  ASSERT_NE(input.get(), nullptr);
  TFFDecoder decoder;
  decoder.AttachFormatContext(input.get());
  EXPECT_EQ(decoder.StreamCount(), 4);
  EXPECT_EQ(decoder.ProgramCount(), 2);
  EXPECT_EQ(decoder.VideoStreamCount(), 1);
  EXPECT_EQ(decoder.AudioStreamCount(), 3);
  EXPECT_EQ(decoder.SubtitleStreamCount(), 0);
  EXPECT_EQ(decoder.FirstSubtitleStream(), -1);
}

// Detaching, switching to another input and destroying the component only
// forget the context: the test's inputs close it afterwards (a second close
// would fail under the sanitizers), and another component can still read it.
TEST_F(DecoderTest, AttachedContextsStayTheCallers) {
  // Both inputs are declared before the decoders and so outlive them.
  TOpenedInput first(StreamsMkv());
  TOpenedInput second(ProgramsTs());
  ASSERT_NE(first.get(), nullptr);
  ASSERT_NE(second.get(), nullptr);
  {
    TFFDecoder decoder;
    decoder.AttachFormatContext(first.get());
    // Attaching the same context again is allowed and changes nothing.
    decoder.AttachFormatContext(first.get());
    EXPECT_EQ(decoder.StreamCount(), 4);
    decoder.AttachFormatContext(second.get());
    EXPECT_EQ(decoder.FormatContext(), second.get());
    EXPECT_EQ(decoder.ProgramCount(), 2);
    decoder.AttachFormatContext(nullptr);
    ExpectNothingAttached(decoder);
    // Attached again so that the decoder is destroyed while it holds the context; the next decoder
    // then reads that same context.
    decoder.AttachFormatContext(first.get());
  }
  TFFDecoder other;
  other.AttachFormatContext(first.get());
  EXPECT_THAT(other.FileInfo(), HasSubstr("Format Name: matroska,webm\r\n"));
  other.AttachFormatContext(second.get());
  EXPECT_THAT(other.FileInfo(), HasSubstr("Format Name: mpegts\r\n"));
}

// Without an input Seek returns false, but on an attached context it throws. The warning is logged
// and LastError set as well, and the context stays attached.
TEST_F(DecoderTest, SeekOnAnAttachedInputWarnsAndThrows) {
  TOpenedInput input(TinyTs());
  ASSERT_NE(input.get(), nullptr);
  TFFDecoder decoder;
  decoder.AttachFormatContext(input.get());
  try {
    decoder.Seek(0, TFFDecoder::kSeekBackward);
    // Reached only if the call returns normally.
    ADD_FAILURE() << "Seek did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "file cannot be seeked, handle is readonly.");
  }
  ExpectOneMessage(llWarning, "file cannot be seeked, handle is readonly.");
  EXPECT_EQ(decoder.LastError(), "file cannot be seeked, handle is readonly.");
  EXPECT_EQ(decoder.FormatContext(), input.get());
}

TEST_F(DecoderTest, AttachingWithoutTheLibrariesThrowsAndKeepsTheState) {
  TFFDecoder decoder;
  // Unloaded after the fixture has loaded them, so that the attach below meets missing libraries.
  FFLoader().UnloadLibs(AllLibraries);
  // Never read: the library check comes first.
  int notAContext = 0;
  try {
    // The pointer has to be non-null, because null means detach.
    decoder.AttachFormatContext(reinterpret_cast<AVFormatContext*>(&notAContext));
    ADD_FAILURE() << "AttachFormatContext did not throw";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "Library avutil not loaded.");
  }
  ExpectNothingAttached(decoder);
  // Loaded again so that the decoder and the fixture's logger are destroyed with the libraries
  // present.
  ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
}

}  // namespace
