// The audio filter graph: the source arguments (layout clause only with a
// layout), the sink's output with and without forcing the device format,
// the description applied to the samples, and the clean-up after a failure.

#include "engine/filters/audio_filters.h"

#include <gtest/gtest.h>


extern "C" {
#include <libavutil/channel_layout.h>
}

#include "filter_test_support.h"

namespace {

using AudioFiltersTest = FilterGraphTest;

TAudioParams Params(int freq, AVSampleFormat fmt, int channels, int64_t layout) {
  TAudioParams params;
  params.Freq = freq;
  params.Fmt = fmt;
  params.Channels = channels;
  params.ChannelLayout = layout;
  return params;
}

// 64 samples of `params` (packed 16-bit), every sample `value`.
FramePtr MakeSamples(const TAudioParams& params, int16_t value) {
  FramePtr frame(slot::av_frame_alloc());
  frame->format = params.Fmt;
  frame->sample_rate = params.Freq;
  frame->nb_samples = 64;
  frame->ch_layout.nb_channels = params.Channels;
  if (params.ChannelLayout) {
    frame->ch_layout.order = AV_CHANNEL_ORDER_NATIVE;
    frame->ch_layout.u.mask = params.ChannelLayout;
  } else {
    frame->ch_layout.order = AV_CHANNEL_ORDER_UNSPEC;
  }
  EXPECT_EQ(slot::av_frame_get_buffer(frame.get(), 0), 0);
  auto* samples = reinterpret_cast<int16_t*>(frame->data[0]);
  for (int i = 0; i < frame->nb_samples * params.Channels; ++i) samples[i] = value;
  return frame;
}

TEST_F(AudioFiltersTest, SourceArgumentsNameTheLayoutOnlyWhenKnown) {
  struct Case {
    TAudioParams params;
    const char* expected;
  };
  const Case cases[] = {
      {Params(48000, AV_SAMPLE_FMT_FLTP, 2, 0),
       "sample_rate=48000:sample_fmt=fltp:channels=2:time_base=1/48000"},
      {Params(44100, AV_SAMPLE_FMT_S16, 2, AV_CH_LAYOUT_STEREO),
       "sample_rate=44100:sample_fmt=s16:channels=2:time_base=1/44100:channel_layout=0x3"},
      {Params(8000, AV_SAMPLE_FMT_U8, 6, AV_CH_LAYOUT_5POINT1),
       "sample_rate=8000:sample_fmt=u8:channels=6:time_base=1/8000:channel_layout=0x60f"},
  };
  for (const Case& c : cases) EXPECT_EQ(AudioSourceArguments(c.params), c.expected);
}

TEST_F(AudioFiltersTest, SinkFormatWithAndWithoutTheDeviceFormat) {
  struct Case {
    const char* name;
    TAudioParams source;
    bool force;
    TAudioParams device;
    int rate, channels;  // expected at the sink
  };
  const Case cases[] = {
      {"unforced keeps rate and channels", Params(48000, AV_SAMPLE_FMT_FLTP, 2, AV_CH_LAYOUT_STEREO),
       false, Params(22050, AV_SAMPLE_FMT_S16, 1, AV_CH_LAYOUT_MONO), 48000, 2},
      {"unforced, source without a layout", Params(44100, AV_SAMPLE_FMT_S16, 3, 0), false, {}, 44100, 3},
      {"forced to the device", Params(48000, AV_SAMPLE_FMT_FLTP, 2, AV_CH_LAYOUT_STEREO), true,
       Params(22050, AV_SAMPLE_FMT_S16, 1, AV_CH_LAYOUT_MONO), 22050, 1},
      {"forced, source without a layout", Params(44100, AV_SAMPLE_FMT_S16, 1, 0), true,
       Params(48000, AV_SAMPLE_FMT_S16, 2, AV_CH_LAYOUT_STEREO), 48000, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    is_->AudioDecoding.FilterSrc = c.source;
    is_->AudioOut.Tgt = c.device;
    ASSERT_GE(ConfigureAudioFilters(*hosts_, is_.get(), "", c.force), 0);
    ASSERT_NE(is_->AudioDecoding.Graph, nullptr);
    EXPECT_STREQ(is_->AudioDecoding.InFilter->name, "roruza_abuffer");
    EXPECT_STREQ(is_->AudioDecoding.OutFilter->name, "roruza_abuffersink");
    EXPECT_EQ(slot::av_buffersink_get_format(is_->AudioDecoding.OutFilter), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(slot::av_buffersink_get_sample_rate(is_->AudioDecoding.OutFilter), c.rate);
    EXPECT_EQ(slot::av_buffersink_get_channels(is_->AudioDecoding.OutFilter), c.channels);
  }
}

TEST_F(AudioFiltersTest, DescriptionActsOnTheSamples) {
  TFilterLogCapture log;
  const TAudioParams mono = Params(48000, AV_SAMPLE_FMT_S16, 1, AV_CH_LAYOUT_MONO);
  is_->AudioDecoding.FilterSrc = mono;
  is_->AudioOut.Tgt = mono;
  ASSERT_GE(ConfigureAudioFilters(*hosts_, is_.get(), "volume=0.5", true), 0);
  EXPECT_TRUE(log.Contains(llInfo, "Parse afilters: volume=0.5"));

  FramePtr in = MakeSamples(mono, 1000);
  FramePtr out = RunThrough(is_->AudioDecoding.InFilter, is_->AudioDecoding.OutFilter, in.get());
  ASSERT_TRUE(out);
  ASSERT_EQ(out->format, AV_SAMPLE_FMT_S16);
  EXPECT_EQ(reinterpret_cast<const int16_t*>(out->data[0])[0], 500);
}

TEST_F(AudioFiltersTest, FailureFreesTheGraph) {
  is_->AudioDecoding.FilterSrc = Params(48000, AV_SAMPLE_FMT_S16, 2, AV_CH_LAYOUT_STEREO);
  ASSERT_GE(ConfigureAudioFilters(*hosts_, is_.get(), "", false), 0);
  EXPECT_LT(ConfigureAudioFilters(*hosts_, is_.get(), "nosuchfilter", false), 0);
  EXPECT_EQ(is_->AudioDecoding.Graph, nullptr);
  EXPECT_EQ(is_->AudioDecoding.InFilter, nullptr);
  EXPECT_EQ(is_->AudioDecoding.OutFilter, nullptr);
}

}  // namespace
