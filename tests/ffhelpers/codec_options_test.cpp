/*
 * Checks how codec options are sorted out per stream: which keys a stream's decoder or encoder
 * receives, and what is left of a key once its specifier or type letter is removed. The fixture
 * makes a small file with one stream of each type, opens it, and keeps borrowed pointers to the
 * streams. Most cases build a dictionary, run the filter for one stream and compare the result as
 * text, so the order of entries counts as well as their values. Dictionaries are released by hand,
 * because the filter leaves its input with the caller and hands back a new one.
 */
#include "ffhelpers/codec_options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "media_test_support.h"
#include "ffhelpers/stream_specifier.h"

namespace {

using Entries = std::vector<std::pair<const char*, const char*>>;

// One H.264 video, one MP2 audio and one SubRip subtitle stream.
std::string ThreeStreamFile() {
  // The three -map arguments below fix the stream order as video 0, audio 1, subtitle 2. The
  // specifiers "0" and "2" and the per-stream expectations rely on that order.
  const std::filesystem::path srt = std::filesystem::path(TEST_BINARY_DIR) / "util_media_subs.srt";
  std::ofstream(srt) << "1\n00:00:00,000 --> 00:00:00,300\nHello\n\n";
  return MakeMedia("three_streams.mkv",
                   "-f lavfi -i testsrc=size=64x48:rate=25:duration=0.4 "
                   "-f lavfi -i sine=frequency=440:duration=0.4 -i '" + srt.string() + "' "
                   "-map 0 -map 1 -map 2 -c:v libx264 -preset ultrafast -c:a mp2 -c:s srt");
}

// The caller owns the returned dictionary and must free it. With flags 0 a repeated key replaces
// the earlier value, and an empty list gives nullptr.
AVDictionary* MakeDict(const Entries& entries) {
  AVDictionary* dict = nullptr;
  for (const auto& [key, value] : entries) slot::av_dict_set(&dict, key, value, 0);
  return dict;
}

// "key=value" pairs in dictionary order, joined by ";".
std::string DictText(const AVDictionary* dict) {
  std::string text;
  const AVDictionaryEntry* entry = nullptr;
  // AV_DICT_IGNORE_SUFFIX makes the key a prefix match, and passing the previous entry back in
  // resumes the walk after it, so the loop visits the entries one by one until nullptr.
  while ((entry = slot::av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    if (!text.empty()) text += ";";
    text += std::string(entry->key) + "=" + entry->value;
  }
  return text;
}

class CodecOptionsTest : public LibrariesTest {
 protected:
  void SetUp() override {
    LibrariesTest::SetUp();
    // A failed ASSERT in the base SetUp only returns from that function, so without this check the
    // code below would call library slots that may not be loaded.
    if (HasFatalFailure()) return;
    const std::string path = ThreeStreamFile();
    ASSERT_FALSE(path.empty()) << "ffmpeg could not make the test file";
    input_ = std::make_unique<TestInput>(path);
    ASSERT_NE(input_->get(), nullptr);
    video_ = input_->StreamOf(AVMEDIA_TYPE_VIDEO);
    audio_ = input_->StreamOf(AVMEDIA_TYPE_AUDIO);
    subtitle_ = input_->StreamOf(AVMEDIA_TYPE_SUBTITLE);
    ASSERT_TRUE(video_ && audio_ && subtitle_);
  }

  // Returns text rather than the dictionary, so both dictionaries are freed before the caller
  // compares anything. When the filter throws, result has not been assigned and only opts needs
  // freeing; the exception then travels on to the test.
  std::string Filtered(const Entries& entries, AVStream* stream) {
    AVDictionary* opts = MakeDict(entries);
    AVDictionary* result = nullptr;
    try {
      result = FilterCodecOptions(opts, stream->codecpar->codec_id, input_->get(), stream,
                                  nullptr);
    } catch (...) {
      slot::av_dict_free(&opts);
      throw;
    }
    std::string text = DictText(result);
    slot::av_dict_free(&result);
    slot::av_dict_free(&opts);
    return text;
  }

  // Owns the open file. The stream pointers below point into its context and must not be used
  // after it is gone.
  std::unique_ptr<TestInput> input_;
  AVStream* video_ = nullptr;
  AVStream* audio_ = nullptr;
  AVStream* subtitle_ = nullptr;
};

TEST_F(CodecOptionsTest, StreamSpecifierMatchesByTypeAndIndex) {
  struct Case {
    const char* spec;
    int video, audio, subtitle;
  };
  // The columns hold the expected return value per stream, 1 for a match and 0 for none. "a:0" is
  // the first audio stream, a bare number is the index in the file, and "v:1" matches nothing
  // because there is only one video stream.
  const Case cases[] = {
      {"v", 1, 0, 0}, {"a", 0, 1, 0}, {"s", 0, 0, 1}, {"a:0", 0, 1, 0}, {"0", 1, 0, 0},
      {"2", 0, 0, 1}, {"v:1", 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.spec);
    EXPECT_EQ(CheckStreamSpecifier(input_->get(), video_, c.spec), c.video);
    EXPECT_EQ(CheckStreamSpecifier(input_->get(), audio_, c.spec), c.audio);
    EXPECT_EQ(CheckStreamSpecifier(input_->get(), subtitle_, c.spec), c.subtitle);
  }
  // A specifier that cannot be parsed gives a negative result, which callers have to tell apart
  // from the 0 of a plain mismatch.
  EXPECT_LT(CheckStreamSpecifier(input_->get(), video_, "x"), 0);
}

TEST_F(CodecOptionsTest, KeepsWhatEachStreamsDecoderKnows) {
  struct Case {
    Entries opts;
    const char* video;
    const char* audio;
    const char* subtitle;
  };
  // Expected text per stream, empty when nothing is kept. In the last row "threads:v" reaches only
  // the video stream and "threads:a" only the audio stream, both as "threads", while "skip_frame"
  // without a specifier goes to video alone.
  const Case cases[] = {
      // A stream specifier limits the key and is cut off.
      {{{"threads:v", "2"}}, "threads=2", "", ""},
      {{{"threads:a:0", "2"}}, "", "threads=2", ""},
      {{{"threads", "3"}}, "threads=3", "threads=3", ""},
      // Generic options of one media type only.
      {{{"skip_frame", "nokey"}}, "skip_frame=nokey", "", ""},
      {{{"sub_charenc", "UTF-8"}}, "", "", "sub_charenc=UTF-8"},
      // The stream's type letter in front of a generic option.
      {{{"vskip_frame", "nokey"}}, "skip_frame=nokey", "", ""},
      {{{"ssub_charenc", "UTF-8"}}, "", "", "sub_charenc=UTF-8"},
      // A private option of the H.264 decoder.
      {{{"enable_er", "1"}}, "enable_er=1", "", ""},
      // Encoding-only and unknown options never reach a decoder.
      {{{"b", "1M"}, {"bogus", "1"}}, "", "", ""},
      {{{"threads:v", "2"}, {"skip_frame", "nokey"}, {"threads:a", "4"}},
       "threads=2;skip_frame=nokey", "threads=4", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.opts.front().first);
    EXPECT_EQ(Filtered(c.opts, video_), c.video);
    EXPECT_EQ(Filtered(c.opts, audio_), c.audio);
    EXPECT_EQ(Filtered(c.opts, subtitle_), c.subtitle);
  }
}

TEST_F(CodecOptionsTest, InvalidSpecifierRaises) {
  for (AVStream* stream : {video_, audio_, subtitle_}) {
    try {
      // The valid entry comes first, so a usable key ahead of the bad one must not hide the error.
      // Each stream type has to raise it, even the subtitle stream, whose decoder takes no
      // "threads".
      Filtered({{"threads", "1"}, {"threads:x", "2"}}, stream);
      ADD_FAILURE() << "no exception for stream " << stream->index;
    } catch (const std::runtime_error& e) {
      EXPECT_STREQ(e.what(), "invalid stream specification");
    }
  }
}

// Without a decoder to ask, every key is passed on.
TEST_F(CodecOptionsTest, UnknownCodecKeepsEveryKey) {
  // Specifiers still apply without a codec: "threads:a" is left out because the stream is video,
  // while "bogus" stays although no decoder knows it.
  AVDictionary* opts = MakeDict({{"bogus", "1"}, {"threads:a", "2"}});
  AVDictionary* result =
      FilterCodecOptions(opts, AV_CODEC_ID_NONE, input_->get(), video_, nullptr);
  EXPECT_EQ(DictText(result), "bogus=1");
  slot::av_dict_free(&result);
  slot::av_dict_free(&opts);
}

// An output context asks for encoding options.
TEST_F(CodecOptionsTest, OutputContextKeepsEncoderOptions) {
  AVFormatContext* output = nullptr;
  ASSERT_GE(slot::avformat_alloc_output_context2(&output, nullptr, "matroska", nullptr), 0);
  AVStream* stream = slot::avformat_new_stream(output, nullptr);
  ASSERT_NE(stream, nullptr);
  stream->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
  stream->codecpar->codec_id = AV_CODEC_ID_MPEG4;
  // "b:v" loses its specifier and becomes "b", "vg" loses the type letter and becomes "g", and
  // "skip_frame" is dropped because it only concerns decoding.
  AVDictionary* opts = MakeDict({{"b:v", "1M"}, {"skip_frame", "nokey"}, {"vg", "12"}});
  AVDictionary* result = FilterCodecOptions(opts, AV_CODEC_ID_MPEG4, output, stream, nullptr);
  EXPECT_EQ(DictText(result), "b=1M;g=12");
  slot::av_dict_free(&result);
  slot::av_dict_free(&opts);
  // Frees the stream made above along with the context, so the stream has no release of its own.
  slot::avformat_free_context(output);
}

TEST_F(CodecOptionsTest, FindStreamInfoOptionsOnePerStream) {
  AVDictionary* opts = MakeDict({{"threads:v", "2"}, {"skip_frame", "nokey"}, {"lowres", "1"}});
  // The result is an array with one dictionary per stream, in stream order. The caller frees each
  // dictionary and then the array itself; an entry may be nullptr, which reads as empty text.
  AVDictionary** perStream = FindStreamInfoOptions(input_->get(), opts);
  ASSERT_NE(perStream, nullptr);
  std::vector<std::string> texts;
  for (unsigned i = 0; i < input_->get()->nb_streams; ++i) {
    texts.push_back(DictText(perStream[i]));
    slot::av_dict_free(&perStream[i]);
  }
  slot::av_freep(&perStream);
  slot::av_dict_free(&opts);
  const std::vector<std::string> expected = {"threads=2;skip_frame=nokey;lowres=1", "lowres=1",
                                             ""};
  EXPECT_EQ(texts, expected);
}

TEST_F(CodecOptionsTest, FindStreamInfoOptionsEdges) {
  AVDictionary* invalid = MakeDict({{"threads:x", "2"}});
  // The throwing call returns no array, so the only thing left to free is the dictionary passed
  // in.
  EXPECT_THROW(FindStreamInfoOptions(input_->get(), invalid), std::runtime_error);
  slot::av_dict_free(&invalid);

  AVFormatContext* empty = slot::avformat_alloc_context();
  AVDictionary* opts = MakeDict({{"threads", "2"}});
  // A context without streams gives nullptr instead of an empty array, so a caller must not take
  // nullptr for a failure.
  EXPECT_EQ(FindStreamInfoOptions(empty, opts), nullptr);
  slot::av_dict_free(&opts);
  slot::avformat_free_context(empty);
}

}  // namespace
