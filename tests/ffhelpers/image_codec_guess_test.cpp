#include "ffhelpers/image_codec_guess.h"

#include <gtest/gtest.h>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "media_test_support.h"

namespace {

using GuessImageCodecTest = LibrariesTest;

TEST_F(GuessImageCodecTest, ByExtensionIgnoringCase) {
  // The format library's own guesser is not exported on this platform, so
  // the suite's extension table answers.
  ASSERT_EQ(slot::ff_guess_image2_codec, nullptr);
  struct Case {
    const char* name;
    AVCodecID expected;
  };
  const Case cases[] = {
      {"frame%03d.PNG", AV_CODEC_ID_PNG},
      {"movie.mp4", AV_CODEC_ID_NONE},
      {"no_extension", AV_CODEC_ID_NONE},
      {"photo.JpG", AV_CODEC_ID_MJPEG},
      {"dir.jpg/clip.y", AV_CODEC_ID_RAWVIDEO},
      {"archive.tar.bmp", AV_CODEC_ID_BMP},
      // "pic" occurs twice; the first row wins.
      {"old.pic", AV_CODEC_ID_QDRAW},
      {"still.mpg2-img", AV_CODEC_ID_MPEG2VIDEO},
      {"drawing.svgz", AV_CODEC_ID_SVG},
      {"last.xwd", AV_CODEC_ID_XWD},
      {"trailing.", AV_CODEC_ID_NONE},
      {"partial.pn", AV_CODEC_ID_NONE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GuessImageCodec(c.name), c.expected);
  }
}

// Every extension of the table finds a codec the library knows as a video
// (image) codec.
TEST_F(GuessImageCodecTest, TableNamesRealImageCodecs) {
  for (const TImageExtension& row : ImageExtensionTable()) {
    SCOPED_TRACE(row.Extension);
    const AVCodecDescriptor* descriptor = slot::avcodec_descriptor_get(row.Id);
    ASSERT_NE(descriptor, nullptr);
    EXPECT_EQ(descriptor->type, AVMEDIA_TYPE_VIDEO);
  }
}

}  // namespace
