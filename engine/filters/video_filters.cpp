#include "engine/filters/video_filters.h"

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/filters/filter_graph.h"
#include "engine/filters/filter_host.h"
#include "engine/filters/filter_options_text.h"
#include "engine/open/frame_rate_guess.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"
#include "ffhelpers/display_rotation.h"

namespace {

constexpr size_t kSourceArgumentsMax = 255;
constexpr size_t kRotateArgumentMax = 63;

// Whether SDL was asked for its software renderer, which needs the crop.
bool SoftwareRenderer() {
  // Without a bound SDL_GetHint, or with the hint unset, the answer is false and no crop is
  // inserted.
  if (!slot::SDL_GetHint) return false;
  const char* driver = slot::SDL_GetHint("SDL_RENDER_DRIVER");
  return driver && std::strcmp(driver, "software") == 0;
}

// Inserts the filters that turn a picture stored rotated by theta degrees
// (clockwise) upright. 0 or the failing call's error.
int InsertRotation(AVFilterGraph* graph, AVFilterContext*& last, double theta) {
  int ret = 0;
  // Angles match within one degree, so 89.6 still takes the plain transpose instead of a computed
  // rotation.
  if (std::fabs(theta - 90) < 1.0) {
    InsertFilter(graph, last, "transpose", "clock", &ret);
  } else if (std::fabs(theta - 180) < 1.0) {
    // vflip is tried only after hflip succeeded; otherwise its result would overwrite the error in
    // ret.
    if (InsertFilter(graph, last, "hflip", nullptr, &ret))
      InsertFilter(graph, last, "vflip", nullptr, &ret);
  } else if (std::fabs(theta - 270) < 1.0) {
    InsertFilter(graph, last, "transpose", "cclock", &ret);
  } else {
    char angle[kRotateArgumentMax + 1];
    std::snprintf(angle, sizeof(angle), "%f*PI/180", theta);
    InsertFilter(graph, last, "rotate", angle, &ret);
  }
  return ret;
}

}  // namespace

std::string VideoSourceArguments(const AVFrame* frame, const AVStream* stream) {
  char args[kSourceArgumentsMax + 1];
  const AVRational sar = stream->codecpar->sample_aspect_ratio;
  // An unset aspect ratio of 0/0 is written as 0/1, which keeps a zero denominator out of the
  // text. A 1920x1080 frame of format 0 with time base 1/90000 and rate 25/1 gives
  // video_size=1920x1080:pix_fmt=0:time_base=1/90000:pixel_aspect=0/1:frame_rate=25/1.
  int length = std::snprintf(args, sizeof(args),
                             "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d",
                             frame->width, frame->height, frame->format, stream->time_base.num,
                             stream->time_base.den, sar.num, sar.den < 1 ? 1 : sar.den);
  const AVRational rate = GuessFrameRate(stream);
  if (rate.num && rate.den && length >= 0 && static_cast<size_t>(length) < sizeof(args))
    std::snprintf(args + length, sizeof(args) - length, ":frame_rate=%d/%d", rate.num, rate.den);
  return args;
}

int ConfigureVideoFilters(TFilterHost& host, AVFilterGraph* graph, TVideoState* is,
                          const AVFrame* frame, const std::string& description) {
  const AVStream* stream = is->Streams.VideoStream.load(std::memory_order_relaxed);
  if (!stream) return AVERROR(EINVAL);

  slot::av_freep(&graph->scale_sws_opts);
  graph->scale_sws_opts =
      slot::av_strdup(ScalerOptionsText(host.ScalerOptions()).c_str());

  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  int ret = CreateNamedFilter(&source, graph, "buffer", VideoSourceArguments(frame, stream).c_str());
  if (ret < 0) return ret;
  ret = CreateNamedFilter(&sink, graph, "buffersink", nullptr);
  if (ret < 0) return ret;

  std::array<int, kFilterOutputFormatLimit + 1> pixFmts;
  const AVPixelFormat* formats = host.OutputPixelFormats();
  size_t count = 0;
  while (count < kFilterOutputFormatLimit && formats[count] != AV_PIX_FMT_NONE) {
    pixFmts[count] = formats[count];
    ++count;
  }
  pixFmts[count] = -1;
  ret = SetFilterIntList(sink, "pix_fmts", pixFmts.data(), -1);
  if (ret < 0) return ret;

  // Each inserted filter goes in front of the previous one, so the chain
  // runs source -> description -> vflip -> crop -> rotation -> sink.
  AVFilterContext* last = sink;
  if (host.AutoRotate()) {
    ret = InsertRotation(graph, last, DisplayRotation(stream));
    if (ret < 0) return ret;
  }
  if (frame->width % 16 == 0 && SoftwareRenderer() &&
      !InsertFilter(graph, last, "crop", "w=in_w-2:h=in_h:x=1:y=0", &ret))
    return ret;
  if (host.VerticalFlip() && !InsertFilter(graph, last, "vflip", nullptr, &ret)) return ret;

  if (!description.empty()) {
    GetLogger()->LogFmt(host.LogSender(), llInfo, "Parse filters: %s", description.c_str());
    ret = ConfigureFilterGraph(graph, description.c_str(), source, last);
  } else {
    ret = ConfigureFilterGraph(graph, nullptr, source, last);
  }
  if (ret < 0) return ret;

  is->VideoDecoding.InFilter = source;
  is->VideoDecoding.OutFilter = sink;
  return ret;
}
