// The video filter graph with real pictures: rotation by the display matrix,
// vertical flip, the software renderer's crop and the description's place in
// the chain (pixels compared), the sink's pixel formats, the scaler options
// and the source arguments.

#include "engine/open/close_video_state.h"
#include "engine/open/input_opener.h"
#include "engine/open/stream_component.h"
#include "engine/player/player_engine.h"
#include "engine/threads/notification_queue.h"
#include "engine/threads/worker_threads.h"
#include "engine/filters/video_filters.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "binding/sdl2_slots.h"
#include "engine/filters/filter_options_text.h"
#include "engine/open/frame_rate_guess.h"
#include "filter_test_support.h"

namespace {

using VideoFiltersTest = FilterGraphTest;

// The engine's named filters in a graph.
std::set<std::string> EngineFilters(const AVFilterGraph* graph) {
  std::set<std::string> names;
  for (unsigned i = 0; i < graph->nb_filters; ++i) {
    const std::string name = graph->filters[i]->name;
    // Searching backwards from position 0 can only match at the start, so this is a prefix test.
    // Filters from a description or added by the library itself have other names and are left out.
    if (name.rfind("roruza_", 0) == 0) names.insert(name);
  }
  return names;
}

// Sets the SDL render driver hint for one scope.
class TRenderDriverHint {
 public:
  // The old value is copied before the new one is set, because SDL owns the returned string and
  // may free it on the change. A hint that was not set is remembered as empty.
  explicit TRenderDriverHint(const char* value) {
    const char* old = slot::SDL_GetHint("SDL_RENDER_DRIVER");
    old_ = old ? old : "";
    slot::SDL_SetHint("SDL_RENDER_DRIVER", value);
  }
  ~TRenderDriverHint() { slot::SDL_SetHint("SDL_RENDER_DRIVER", old_.c_str()); }

 private:
  std::string old_;
};

using Mapping = std::function<LumaPlane(const LumaPlane& in)>;

// An outHeight x outWidth plane whose pixel (r, c) is source(r, c).
LumaPlane Transform(int outHeight, int outWidth, const std::function<int(int r, int c)>& source) {
  // Planes are rows of columns. The quarter turns therefore pass their sizes swapped: 8 rows of 16
  // become 16 rows of 8.
  LumaPlane out(outHeight, std::vector<int>(outWidth));
  for (int r = 0; r < outHeight; ++r)
    for (int c = 0; c < outWidth; ++c) out[r][c] = source(r, c);
  return out;
}

const Mapping kUnchanged = [](const LumaPlane& in) { return in; };
// The bottom-left pixel moves to the top left: for 8 rows, out[0][0] is in[7][0] and out[0][7] is
// in[0][0].
const Mapping kClockwise = [](const LumaPlane& in) {
  const int h = in.size(), w = in[0].size();
  return Transform(w, h, [&](int r, int c) { return in[h - 1 - c][r]; });
};
// Both axes are reversed, which equals a horizontal and a vertical flip together; for 16x8,
// out[0][0] is in[7][15].
const Mapping kHalfTurn = [](const LumaPlane& in) {
  const int h = in.size(), w = in[0].size();
  return Transform(h, w, [&](int r, int c) { return in[h - 1 - r][w - 1 - c]; });
};
// The top-right pixel moves to the top left: for 16 columns, out[0][0] is in[0][15].
const Mapping kCounterClockwise = [](const LumaPlane& in) {
  const int h = in.size(), w = in[0].size();
  return Transform(w, h, [&](int r, int c) { return in[c][w - 1 - r]; });
};
const Mapping kUpsideDown = [](const LumaPlane& in) {
  const int h = in.size(), w = in[0].size();
  return Transform(h, w, [&](int r, int c) { return in[h - 1 - r][c]; });
};
// The crop asks for one column off each side; on 4:2:0 pictures the library
// keeps x on the chroma grid (x = 0), so both come off the right.
const Mapping kTwoColumnsOff = [](const LumaPlane& in) {
  const int h = in.size(), w = in[0].size();
  return Transform(h, w - 2, [&](int r, int c) { return in[r][c]; });
};
// The description's crop (top-left 8 x 4) runs before the flip.
const Mapping kTopLeftCropFlipped = [](const LumaPlane& in) {
  // Row 0 of the result is row 3 of the input. With the flip first, the crop would keep the
  // picture's lower rows and start at row 7, so the pixels prove the order.
  return Transform(4, 8, [&](int r, int c) { return in[3 - r][c]; });
};

TEST_F(VideoFiltersTest, PicturesComeOutTurnedFlippedAndCropped) {
  struct Case {
    const char* name;
    double rotation;  // clockwise degrees in the display matrix
    bool autoRotate;
    bool verticalFlip;
    const char* renderDriver;
    int width;
    const char* description;
    std::set<std::string> inserted;
    Mapping expected;
  };
  const Case cases[] = {
      {"upright, rotated by 0", 0, true, false, "", 16, "", {"roruza_rotate"}, kUnchanged},
      {"90 with AutoRotate", 90, true, false, "", 16, "", {"roruza_transpose"}, kClockwise},
      {"90 without AutoRotate", 90, false, false, "", 16, "", {}, kUnchanged},
      {"180", 180, true, false, "", 16, "", {"roruza_hflip", "roruza_vflip"}, kHalfTurn},
      {"270", 270, true, false, "", 16, "", {"roruza_transpose"}, kCounterClockwise},
      {"vertical flip", 0, false, true, "", 16, "", {"roruza_vflip"}, kUpsideDown},
      {"software renderer", 0, false, false, "software", 16, "", {"roruza_crop"},
       kTwoColumnsOff},
      {"software renderer, width not a multiple of 16", 0, false, false, "software", 18, "", {},
       kUnchanged},
      {"other renderer", 0, false, false, "opengl", 16, "", {}, kUnchanged},
      {"description before the flip", 0, false, true, "", 16, "crop=w=8:h=4:x=0:y=0",
       {"roruza_vflip"}, kTopLeftCropFlipped},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestVideoStream stream(c.rotation);
    is_->Streams.VideoStream = stream.get();
    player_->SetAutoRotate(c.autoRotate);
    player_->SetVerticalFlip(c.verticalFlip);
    TRenderDriverHint hint(c.renderDriver);
    FramePtr in = MakeNumberedPicture(c.width, 8);

    slot::avfilter_graph_free(&is_->VideoDecoding.Graph);
    is_->VideoDecoding.Graph = NewVideoGraph();
    ASSERT_GE(ConfigureVideoFilters(*hosts_, is_->VideoDecoding.Graph, is_.get(), in.get(), c.description), 0);
    std::set<std::string> expectedNames = c.inserted;
    expectedNames.insert({"roruza_buffer", "roruza_buffersink"});
    EXPECT_EQ(EngineFilters(is_->VideoDecoding.Graph), expectedNames);

    FramePtr out = RunThrough(is_->VideoDecoding.InFilter, is_->VideoDecoding.OutFilter, in.get());
    ASSERT_TRUE(out);
    EXPECT_EQ(out->format, AV_PIX_FMT_YUV420P);
    EXPECT_EQ(LumaOf(out.get()), c.expected(LumaOf(in.get())));
  }
}

TEST_F(VideoFiltersTest, SinkDeliversTheOutputPixelFormat) {
  // A back end that takes packed RGB only.
  class TRgbPlayer : public TFilterTestPlayer {
    const AVPixelFormat* OutputPixelFormats() const override { return formats_; }
    AVPixelFormat formats_[2] = {AV_PIX_FMT_RGB24, AV_PIX_FMT_NONE};
  } rgbPlayer;
  TPlayerStageHosts rgbHosts(rgbPlayer);
  TTestVideoStream stream;
  is_->Streams.VideoStream = stream.get();
  rgbPlayer.SetAutoRotate(false);
  FramePtr in = MakePicture(16, 8, [](int, int) { return 128; });
  is_->VideoDecoding.Graph = NewVideoGraph();
  ASSERT_GE(ConfigureVideoFilters(rgbHosts, is_->VideoDecoding.Graph, is_.get(), in.get(), ""), 0);
  FramePtr out = RunThrough(is_->VideoDecoding.InFilter, is_->VideoDecoding.OutFilter, in.get());
  ASSERT_TRUE(out);
  EXPECT_EQ(out->format, AV_PIX_FMT_RGB24);
}

TEST_F(VideoFiltersTest, UnparsableDescriptionFailsWithTheLibraryError) {
  TTestVideoStream stream;
  is_->Streams.VideoStream = stream.get();
  FramePtr in = MakeNumberedPicture(16, 8);
  is_->VideoDecoding.Graph = NewVideoGraph();
  EXPECT_LT(ConfigureVideoFilters(*hosts_, is_->VideoDecoding.Graph, is_.get(), in.get(), "nosuchfilter=1"), 0);
  EXPECT_EQ(is_->VideoDecoding.InFilter, nullptr);
  EXPECT_EQ(is_->VideoDecoding.OutFilter, nullptr);
}

TEST_F(VideoFiltersTest, ScalerOptionsNameSwsFlagsFlags) {
  AVDictionary*& sws = EngineOf(*player_).Options().SwsDict;
  slot::av_dict_free(&sws);
  slot::av_dict_set(&sws, "sws_flags", "bilinear", 0);
  slot::av_dict_set(&sws, "param0", "3", 0);
  EXPECT_EQ(ScalerOptionsText(sws), "flags=bilinear:param0=3");
  EXPECT_EQ(ScalerOptionsText(nullptr), "");

  // The resampler's options keep their keys.
  AVDictionary* swr = nullptr;
  slot::av_dict_set(&swr, "sws_flags", "lanczos", 0);
  slot::av_dict_set(&swr, "dither_method", "triangular", 0);
  EXPECT_EQ(ResamplerOptionsText(swr), "sws_flags=lanczos:dither_method=triangular");
  slot::av_dict_free(&swr);

  // The graph's scalers receive the text.
  TTestVideoStream stream;
  is_->Streams.VideoStream = stream.get();
  FramePtr in = MakeNumberedPicture(16, 8);
  is_->VideoDecoding.Graph = NewVideoGraph();
  ASSERT_GE(ConfigureVideoFilters(*hosts_, is_->VideoDecoding.Graph, is_.get(), in.get(), ""), 0);
  ASSERT_NE(is_->VideoDecoding.Graph->scale_sws_opts, nullptr);
  EXPECT_STREQ(is_->VideoDecoding.Graph->scale_sws_opts, "flags=bilinear:param0=3");
}

TEST_F(VideoFiltersTest, SourceArguments) {
  struct Case {
    const char* name;
    AVRational sar;
    AVRational realRate;
    AVRational averageRate;
    const char* expected;
  };
  // An unknown aspect of 0/0 is written as 0/1, so no zero denominator reaches the filter. An
  // unknown rate leaves frame_rate out altogether. A real rate of 240 gives way to the average,
  // 30000/1001 or about 29.97. The pix_fmt of 0 is the number of AV_PIX_FMT_YUV420P.
  const Case cases[] = {
      {"unknown aspect, 25 fps", {0, 0}, {25, 1}, {25, 1},
       "video_size=16x8:pix_fmt=0:time_base=1/25:pixel_aspect=0/1:frame_rate=25/1"},
      {"known aspect, unknown rate", {4, 3}, {0, 0}, {0, 0},
       "video_size=16x8:pix_fmt=0:time_base=1/25:pixel_aspect=4/3"},
      {"field rate above 210 with a plausible average", {1, 1}, {240, 1}, {30000, 1001},
       "video_size=16x8:pix_fmt=0:time_base=1/25:pixel_aspect=1/1:frame_rate=30000/1001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TTestVideoStream stream;
    stream.get()->codecpar->sample_aspect_ratio = c.sar;
    stream.get()->r_frame_rate = c.realRate;
    stream.get()->avg_frame_rate = c.averageRate;
    FramePtr in = MakeNumberedPicture(16, 8);
    EXPECT_EQ(VideoSourceArguments(in.get(), stream.get()), c.expected);
  }
}

}  // namespace
