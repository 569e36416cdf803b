// The suite's replacements for entry points FFmpeg 5.1 no longer exports,
// called through their slots with the real libraries loaded.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "binding/av_codec_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/c_runtime_slots.h"
#include "binding/legacy_lock_registration.h"
#include "binding/library_loader.h"
#include "binding/memory_protocol_hook.h"

namespace fs = std::filesystem;

namespace {

// Makes a clip with the ffmpeg program once per build folder. The clip
// appears under its final name only when complete, so test processes running
// side by side may share it.
std::string Clip(const std::string& name, const std::string& arguments) {
  const fs::path path = fs::path(TEST_BINARY_DIR) / "legacy_clips" / name;
  // A clip already there is reused as it is, even if `arguments` has changed since. After editing
  // the arguments of a clip, delete the old file or give the clip a new name.
  if (!fs::exists(path)) {
    fs::create_directories(path.parent_path());
    // The process id keeps parallel writers apart. The name stays at the end because ffmpeg picks
    // the container by the extension: "part812-mp2.mka" is still written as Matroska.
    const fs::path part = path.parent_path() / ("part" + std::to_string(::getpid()) + "-" + name);
    const std::string command =
        "ffmpeg -nostdin -y -v error " + arguments + " '" + part.string() + "'";
    // A failed run gives an empty path, which the caller asserts on. The final name is not
    // created, so the next run tries again.
    if (std::system(command.c_str()) != 0) return {};
    // Both names lie in one folder, so the rename replaces the target in one step; if two
    // processes made the same clip, the later one wins.
    fs::rename(part, path);
  }
  return path.string();
}

// Loads the player libraries once per suite and unloads them after its last test, because the
// slots can be called only in between. LegacyDecodeTest inherits the pair, so its suite loads and
// unloads for itself.
class LegacyReplacementsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { loaded_ = FFLoader().LoadLibs(PlayerLibraries); }
  static void TearDownTestSuite() { FFLoader().UnloadLibs(AllLibraries); }
  // A fatal failure here makes gtest skip the test body, so after a failed load no test calls
  // through an empty slot.
  void SetUp() override { ASSERT_TRUE(loaded_) << FFLoader().LastErrorMessage(); }

  // Static because the suite-level functions run without a fixture object, and gtest makes a new
  // object for each test.
  static inline bool loaded_ = false;
};

// The one stream of interest of a clip, with an opened decoder.
struct OpenedClip {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  int stream = -1;

  // Runs on every way out of a test, a failed ASSERT included. Both calls accept members that are
  // still null, so a half-finished Open is cleaned up too.
  ~OpenedClip() {
    slot::avcodec_free_context(&codec);
    slot::avformat_close_input(&format);
  }
  // Stops at the first failing step and returns false; what was opened until then stays in the
  // members for the destructor. Call it once per object, as a second call would overwrite the
  // pointers.
  bool Open(const std::string& path, AVMediaType type, int threads) {
    if (slot::avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return false;
    if (slot::avformat_find_stream_info(format, nullptr) < 0) return false;
    stream = slot::av_find_best_stream(format, type, -1, -1, nullptr, 0);
    if (stream < 0) return false;
    const AVCodecParameters* parameters = format->streams[stream]->codecpar;
    const AVCodec* decoder = slot::avcodec_find_decoder(parameters->codec_id);
    codec = slot::avcodec_alloc_context3(decoder);
    if (slot::avcodec_parameters_to_context(codec, parameters) < 0) return false;
    // Must be set before avcodec_open2, which starts the worker threads. With 2 threads a frame
    // may come out some calls after its packet.
    codec->thread_count = threads;
    return slot::avcodec_open2(codec, decoder, nullptr) == 0;
  }
};

// One clip and the way to decode it. `name` is the clip's file name, the source of the test's name
// and the printed value, so it must be unique and carry the extension of the wanted container.
struct DecodeCase {
  const char* name;
  const char* ffmpegArguments;
  AVMediaType type;
  int threads;
};

// gtest finds this overload through the argument's namespace; without it a failing case is printed
// as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }

class LegacyDecodeTest : public LegacyReplacementsTest,
                         public ::testing::WithParamInterface<DecodeCase> {};

// Old-style decode loop: one call per packet, then empty packets until no
// frame comes out. Every packet of these clips holds exactly one frame.
TEST_P(LegacyDecodeTest, OneCallDecodeHandsOutEveryFrame) {
  const DecodeCase& c = GetParam();
  const std::string path = Clip(std::string(c.name), c.ffmpegArguments);
  ASSERT_FALSE(path.empty()) << "ffmpeg could not make " << c.name;
  OpenedClip clip;
  ASSERT_TRUE(clip.Open(path, c.type, c.threads));
  // The two slots share one signature, so a single loop serves video and audio.
  auto decode = c.type == AVMEDIA_TYPE_VIDEO ? slot::avcodec_decode_video2
                                             : slot::avcodec_decode_audio4;

  AVFrame* frame = slot::av_frame_alloc();
  std::vector<int64_t> timestamps;
  int packets = 0;
  AVPacket packet;
  slot::av_init_packet(&packet);
  // Packets of all streams arrive here. Each one is released before the next read, also those the
  // test does not decode.
  while (slot::av_read_frame(clip.format, &packet) >= 0) {
    if (packet.stream_index == clip.stream) {
      ++packets;
      int got = 0;
      // The old calls return the number of bytes consumed, and old callers advance by it. The
      // whole packet must therefore count as used even when no frame comes out yet and `got` stays
      // 0.
      const int used = decode(clip.codec, frame, &got, &packet);
      EXPECT_EQ(used, packet.size);
      if (got) timestamps.push_back(slot::av_frame_get_best_effort_timestamp(frame));
    }
    slot::av_packet_unref(&packet);
  }
  AVPacket empty;
  slot::av_init_packet(&empty);
  // Null data with size 0 is the old request for the frames the decoder still holds back.
  empty.data = nullptr;
  empty.size = 0;
  // `got` starts at 1 so that the drain is tried at least once; the first call without a frame
  // ends it.
  for (int got = 1; got;) {
    ASSERT_GE(decode(clip.codec, frame, &got, &empty), 0);
    if (got) timestamps.push_back(slot::av_frame_get_best_effort_timestamp(frame));
  }
  slot::av_frame_free(&frame);

  EXPECT_GT(packets, 0);
  EXPECT_EQ(static_cast<int>(timestamps.size()), packets);
  // The comparison is strict, so a frame handed out twice fails as well as two frames in the wrong
  // order.
  for (size_t i = 1; i < timestamps.size(); ++i)
    EXPECT_LT(timestamps[i - 1], timestamps[i]) << "frame " << i << " out of order";
}

// The mjpeg clip has no reordered frames and checks the plain path; the mp2 clip sends the same
// loop through the audio slot.
INSTANTIATE_TEST_SUITE_P(
    Clips, LegacyDecodeTest,
    ::testing::Values(
        DecodeCase{"mjpeg.avi",
                   "-f lavfi -i testsrc=size=64x48:rate=5 -frames:v 5 -c:v mjpeg",
                   AVMEDIA_TYPE_VIDEO, 1},
        // B-frames and frame threads: output lags input, the drain must
        // deliver the rest in presentation order.
        DecodeCase{"mpeg4_bframes.mkv",
                   "-f lavfi -i testsrc=size=64x48:rate=5 -frames:v 5 -c:v mpeg4 -bf 2",
                   AVMEDIA_TYPE_VIDEO, 2},
        DecodeCase{"mp2.mka",
                   "-f lavfi -i sine=frequency=440:sample_rate=44100:duration=0.5 -c:a mp2",
                   AVMEDIA_TYPE_AUDIO, 1}),
    [](const auto& info) {
      // gtest accepts only letters, digits and underscores in a test name: "mpeg4_bframes.mkv"
      // becomes "mpeg4_bframes_mkv".
      std::string name = info.param.name;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// Five pictures into an encoder with B-frames: the one-call encode plus the
// drain give five packets.
TEST_F(LegacyReplacementsTest, OneCallEncodeHandsOutEveryPacket) {
  const AVCodec* encoder = slot::avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  ASSERT_NE(encoder, nullptr);
  AVCodecContext* codec = slot::avcodec_alloc_context3(encoder);
  // The encoder needs size, pixel format and time base before it is opened. With a time base of
  // 1/5, pts 3 means 0.6 seconds.
  codec->width = 64;
  codec->height = 48;
  codec->pix_fmt = AV_PIX_FMT_YUV420P;
  codec->time_base = AVRational{1, 5};
  // B-frames need a later picture as reference, so early calls may return no packet and the drain
  // below has something to deliver.
  codec->max_b_frames = 2;
  ASSERT_EQ(slot::avcodec_open2(codec, encoder, nullptr), 0);

  AVFrame* frame = slot::av_frame_alloc();
  frame->format = AV_PIX_FMT_YUV420P;
  frame->width = 64;
  frame->height = 48;
  ASSERT_EQ(slot::av_frame_get_buffer(frame, 0), 0);
  AVPacket packet;
  slot::av_init_packet(&packet);
  // Null data and size 0 ask the encoder to supply the buffer. av_packet_unref frees that buffer
  // and brings the packet back to this state for the next call.
  packet.data = nullptr;
  packet.size = 0;
  int packets = 0;
  for (int i = 0; i < 5; ++i) {
    // The two 4:2:0 chroma planes have half of the 48 rows, hence 24. Whole lines are filled,
    // padding included; picture 2 gets the values 80, 81 and 82 in its three planes.
    for (int plane = 0; plane < 3; ++plane)
      std::memset(frame->data[plane], 40 * i + plane, frame->linesize[plane] * (plane ? 24 : 48));
    frame->pts = i;
    int got = 0;
    ASSERT_EQ(slot::avcodec_encode_video2(codec, &packet, frame, &got), 0);
    if (got) ++packets;
    slot::av_packet_unref(&packet);
  }
  // A null frame starts the drain. Each call hands out at most one packet, so the loop goes on
  // until `got` comes back as 0.
  for (int got = 1; got;) {
    ASSERT_EQ(slot::avcodec_encode_video2(codec, &packet, nullptr, &got), 0);
    if (got) ++packets;
    slot::av_packet_unref(&packet);
  }
  EXPECT_EQ(packets, 5);
  slot::av_frame_free(&frame);
  slot::avcodec_free_context(&codec);
}

// The expected layout of one picture, with line sizes in bytes. The line size of a plane marked -1
// is not compared.
struct PictureCase {
  AVPixelFormat format;
  int width, height;
  int planeOffsets[3];  // data[i] - buffer; -1 = no such plane
  int lineSizes[3];
};

// A picture is a packed image: planes follow each other without padding.
TEST_F(LegacyReplacementsTest, PictureHelpersUseThePackedLayout) {
  // Odd sizes round the chroma planes up: 15x9 gives 8x5, so the third plane starts at 135 + 40 =
  // 175. RGB24 at width 7 takes 7 * 3 = 21 bytes per line.
  const PictureCase cases[] = {
      {AV_PIX_FMT_YUV420P, 64, 48, {0, 64 * 48, 64 * 48 + 32 * 24}, {64, 32, 32}},
      {AV_PIX_FMT_YUV420P, 15, 9, {0, 15 * 9, 15 * 9 + 8 * 5}, {15, 8, 8}},
      {AV_PIX_FMT_NV12, 20, 10, {0, 200, -1}, {20, 20, 0}},
      {AV_PIX_FMT_RGB24, 7, 3, {0, -1, -1}, {21, 0, 0}},
      {AV_PIX_FMT_PAL8, 10, 4, {0, 40, -1}, {10, 0, 0}},  // palette after the pixels
  };
  for (const PictureCase& c : cases) {
    SCOPED_TRACE(slot::av_get_pix_fmt_name(c.format));
    // Alignment 1 asks the library for the unpadded size, which serves as the reference for both
    // old calls. For PAL8 it is 40 pixel bytes plus a palette of 256 * 4 bytes, 1064 in all.
    const int size = slot::av_image_get_buffer_size(c.format, c.width, c.height, 1);
    EXPECT_EQ(slot::avpicture_get_size(c.format, c.width, c.height), size);
    std::vector<uint8_t> buffer(size);
    AVPicture picture{};
    EXPECT_EQ(slot::avpicture_fill(&picture, buffer.data(), c.format, c.width, c.height), size);
    for (int plane = 0; plane < 3; ++plane) {
      if (c.planeOffsets[plane] < 0) {
        EXPECT_EQ(picture.data[plane], nullptr) << "plane " << plane;
        continue;
      }
      EXPECT_EQ(picture.data[plane] - buffer.data(), c.planeOffsets[plane]) << "plane " << plane;
      EXPECT_EQ(picture.linesize[plane], c.lineSizes[plane]) << "plane " << plane;
    }
  }
}

TEST_F(LegacyReplacementsTest, PictureCopyCopiesEveryPlane) {
  const int size = slot::avpicture_get_size(AV_PIX_FMT_YUV420P, 6, 4);
  std::vector<uint8_t> source(size), target(size, 0);
  // The picture has 24 + 6 + 6 = 36 bytes, so the values run from 1 to 246 without a repeat. A
  // swapped or shifted plane is noticed, and so is a skipped one, since the target starts as 0.
  for (int i = 0; i < size; ++i) source[i] = static_cast<uint8_t>(i * 7 + 1);
  AVPicture from{}, to{};
  slot::avpicture_fill(&from, source.data(), AV_PIX_FMT_YUV420P, 6, 4);
  slot::avpicture_fill(&to, target.data(), AV_PIX_FMT_YUV420P, 6, 4);
  slot::av_picture_copy(&to, &from, AV_PIX_FMT_YUV420P, 6, 4);
  EXPECT_EQ(target, source);
}

// `written` needs at least `count` characters, because the test reads exactly that many from it,
// zero bytes and untouched '#' included.
struct PrintCase {
  size_t count;
  const char* text;
  int result;
  const char* written;  // the first `count` bytes afterwards
};

// The Windows convention: negative when the text did not fit, no terminator
// when it filled the buffer exactly, and nothing written past `count`.
TEST_F(LegacyReplacementsTest, SnprintfGivesTheWindowsResultAndStaysInBounds) {
  // In the first case the terminator is the fourth byte and four '#' remain. With 3 bytes the text
  // fits without a terminator and gives 3, where the C standard's snprintf would store only "ab"
  // and a zero. Text that is cut off gives -1, not the needed length of 6.
  const PrintCase cases[] = {
      {8, "abc", 3, "abc\0####"},
      {3, "abc", 3, "abc"},
      {2, "abcdef", -1, "ab"},
      {0, "abc", -1, ""},
      {0, "", 0, ""},
  };
  for (const PrintCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.text << " in " << c.count);
    char buffer[16];
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(slot::_snprintf(buffer, c.count, "%s", c.text), c.result);
    // Both strings get an explicit length: a full buffer has no terminator to stop at, and the
    // zero byte of the first case has to be compared as well.
    EXPECT_EQ(std::string(buffer, c.count), std::string(c.written, c.count));
    for (size_t i = c.count; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i;
  }
}

// Walks an old "next" list to its end (bounded, in case it never ends).
template <typename Item, typename Next>
std::vector<const Item*> Walk(Next next) {
  std::vector<const Item*> items;
  // Null asks for the first item, and null marks the end. A list that loops is cut at 100000
  // items, and the check for repeats in ExpectCompleteWalk then fails instead of the test hanging.
  for (const Item* item = next(nullptr); item && items.size() < 100000; item = next(item))
    items.push_back(item);
  return items;
}

// How many items exist depends on how the libraries were built. The walk is therefore judged by a
// minimum of 11 items, by the absence of repeats and by one expected name.
template <typename Item, typename Next>
void ExpectCompleteWalk(Next next, const std::string& known) {
  SCOPED_TRACE(known);
  const std::vector<const Item*> items = Walk<Item>(next);
  const std::set<const Item*> distinct(items.begin(), items.end());
  EXPECT_GT(items.size(), 10u);
  EXPECT_EQ(distinct.size(), items.size()) << "the walk repeats an item";
  bool found = false;
  for (const Item* item : items) found = found || known == item->name;
  EXPECT_TRUE(found) << known << " not visited";
}

TEST_F(LegacyReplacementsTest, OldListWalksVisitEveryItemOnce) {
  ExpectCompleteWalk<AVInputFormat>(slot::av_iformat_next, "wav");
  ExpectCompleteWalk<AVOutputFormat>(slot::av_oformat_next, "matroska");
  ExpectCompleteWalk<AVFilter>(slot::av_filter_next, "scale");
}

// The test compares only its address; no locking is exercised through it.
int FakeLockManager(void**, AVLockOp) { return 0; }

TEST_F(LegacyReplacementsTest, LockManagerRegistrationIsStored) {
  // Kept so that the last line can restore it. The registration outlives this test, and later code
  // should find the callback that loading had set.
  const AVLockManagerCallback loaders = RegisteredLockManager();
  EXPECT_NE(loaders, nullptr) << "loading avcodec registers the suite's lock manager";
  EXPECT_EQ(slot::av_lockmgr_register(FakeLockManager), 0);
  EXPECT_EQ(RegisteredLockManager(), &FakeLockManager);
  EXPECT_EQ(slot::av_lockmgr_register(nullptr), 0);
  EXPECT_EQ(RegisteredLockManager(), nullptr);
  slot::av_lockmgr_register(loaders);
}

// Only the addresses of these five matter. No two have the same signature, so passing them in the
// wrong order does not compile.
int FakeOpen(void*, const char*, int) { return 0; }
int FakeRead(void*, unsigned char*, int) { return 0; }
int FakeWrite(void*, const unsigned char*, int) { return 0; }
int64_t FakeSeek(void*, int64_t, int) { return 0; }
int FakeClose(void*) { return 0; }

TEST_F(LegacyReplacementsTest, MemoryProtocolRegistrationIsKeptUntilReset) {
  ASSERT_NE(slot::qivra_set_memory_protocol_callback, nullptr);
  slot::qivra_set_memory_protocol_callback(FakeOpen, FakeRead, FakeWrite, FakeSeek, FakeClose);
  // This is a copy, which the reset does not reach; the callbacks are fetched again afterwards.
  MemoryProtocolCallbacks callbacks = CurrentMemoryProtocolCallbacks();
  EXPECT_TRUE(callbacks.Registered());
  EXPECT_EQ(callbacks.open, &FakeOpen);
  EXPECT_EQ(callbacks.read, &FakeRead);
  EXPECT_EQ(callbacks.write, &FakeWrite);
  EXPECT_EQ(callbacks.seek, &FakeSeek);
  EXPECT_EQ(callbacks.close, &FakeClose);
  slot::qivra_reset_memory_protocol_callback();
  callbacks = CurrentMemoryProtocolCallbacks();
  EXPECT_FALSE(callbacks.Registered());
  EXPECT_EQ(callbacks.close, nullptr);
}

// The old bitstream-filter API: an unknown name gives nothing; a chain of
// pass-through filters leaves the payload intact in a buffer of its own.
TEST_F(LegacyReplacementsTest, OldBitstreamFiltersPassPacketsThroughTheCurrentApi) {
  EXPECT_EQ(slot::av_bitstream_filter_init("no_such_filter"), nullptr);
  AVBitStreamFilterContext* first = slot::av_bitstream_filter_init("null");
  AVBitStreamFilterContext* second = slot::av_bitstream_filter_init("null");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // The caller links the chain by hand. av_apply_bitstream_filters starts at `first` and follows
  // `next`.
  first->next = second;
  AVCodecContext* codec = slot::avcodec_alloc_context3(nullptr);
  codec->codec_type = AVMEDIA_TYPE_VIDEO;
  codec->codec_id = AV_CODEC_ID_MPEG4;

  const uint8_t payload[] = {0, 0, 1, 0xB6, 9, 8, 7, 6, 5};
  // The second round sends a new packet through the same filters, which must still accept input
  // after the first one.
  for (int round = 0; round < 2; ++round) {
    AVPacket packet;
    ASSERT_EQ(slot::av_new_packet(&packet, sizeof payload), 0);
    std::memcpy(packet.data, payload, sizeof payload);
    ASSERT_EQ(slot::av_apply_bitstream_filters(codec, &packet, first), 0);
    ASSERT_EQ(packet.size, static_cast<int>(sizeof payload));
    EXPECT_EQ(std::memcmp(packet.data, payload, sizeof payload), 0);
    // A set `buf` means the packet owns its payload through a reference count, which the unref
    // below releases.
    EXPECT_NE(packet.buf, nullptr);
    slot::av_packet_unref(&packet);
  }
  // Closing a filter does not follow `next`, so each one of the chain is closed by itself.
  slot::av_bitstream_filter_close(second);
  slot::av_bitstream_filter_close(first);
  slot::avcodec_free_context(&codec);
}

TEST_F(LegacyReplacementsTest, ContextCopyCarriesStreamParametersAndOwnExtradata) {
  AVCodecContext* source = slot::avcodec_alloc_context3(nullptr);
  source->codec_type = AVMEDIA_TYPE_VIDEO;
  source->codec_id = AV_CODEC_ID_MPEG4;
  source->width = 64;
  source->height = 48;
  source->time_base = AVRational{1, 25};
  // The buffer must come from FFmpeg's allocator, because avcodec_free_context frees it. The
  // zeroed padding is there for parsers that read a little past the 4 bytes.
  source->extradata = static_cast<uint8_t*>(slot::av_mallocz(4 + AV_INPUT_BUFFER_PADDING_SIZE));
  source->extradata_size = 4;
  std::memcpy(source->extradata, "\1\2\3\4", 4);

  AVCodecContext* copy = slot::avcodec_alloc_context3(nullptr);
  ASSERT_EQ(slot::avcodec_copy_context(copy, source), 0);
  EXPECT_EQ(copy->codec_id, AV_CODEC_ID_MPEG4);
  EXPECT_EQ(copy->width, 64);
  EXPECT_EQ(copy->height, 48);
  EXPECT_EQ(copy->time_base.den, 25);
  ASSERT_EQ(copy->extradata_size, 4);
  // With buffers of their own both contexts can be freed below; a shared pointer would be freed
  // twice.
  EXPECT_NE(copy->extradata, source->extradata);
  EXPECT_EQ(std::memcmp(copy->extradata, "\1\2\3\4", 4), 0);
  slot::avcodec_free_context(&copy);
  slot::avcodec_free_context(&source);
}

// Defaults of a codec, private options included, replace whatever was set.
TEST_F(LegacyReplacementsTest, ContextDefaultsComeFromTheCodec) {
  const AVCodec* encoder = slot::avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  AVCodecContext* context = slot::avcodec_alloc_context3(nullptr);
  // Both values differ from the defaults, so the checks can tell a reset from an untouched field:
  // width goes from 123 to 0 and gop_size from 1 to 12.
  context->width = 123;
  context->gop_size = 1;
  ASSERT_EQ(slot::avcodec_get_context_defaults3(context, encoder), 0);
  EXPECT_EQ(context->width, 0);
  EXPECT_EQ(context->gop_size, 12);
  EXPECT_EQ(context->codec_id, AV_CODEC_ID_MPEG4);
  // A context allocated without a codec has no private data, so a pointer here shows that the
  // codec's private options were set up.
  EXPECT_NE(context->priv_data, nullptr);
  slot::avcodec_free_context(&context);
}

TEST_F(LegacyReplacementsTest, BestPixelFormatOfTwoFollowsTheSource) {
  // The candidates keep their order and only the source changes, so a function that favours one
  // position fails one of the checks. For BGR24, RGB24 wins because YUV420P would drop chroma
  // resolution.
  EXPECT_EQ(slot::avcodec_find_best_pix_fmt_of_2(AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24,
                                                 AV_PIX_FMT_YUV420P, 0, nullptr),
            AV_PIX_FMT_YUV420P);
  EXPECT_EQ(slot::avcodec_find_best_pix_fmt_of_2(AV_PIX_FMT_YUV420P, AV_PIX_FMT_RGB24,
                                                 AV_PIX_FMT_BGR24, 0, nullptr),
            AV_PIX_FMT_RGB24);
}

}  // namespace
