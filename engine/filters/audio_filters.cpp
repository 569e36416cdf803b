#include "engine/filters/audio_filters.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

extern "C" {
#include <libavutil/samplefmt.h>
}

#include "binding/av_filter_slots.h"
#include "binding/av_util_slots.h"
#include "engine/filters/filter_graph.h"
#include "engine/filters/filter_host.h"
#include "engine/filters/filter_options_text.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"

namespace {

constexpr size_t kSourceArgumentsMax = 255;

// The sink's settings; the output format is forced to the device's when
// asked.
int SetSinkFormats(AVFilterContext* sink, const TAudioParams& device, bool forceOutputFormat) {
  // The -1 that ends the list is also AV_SAMPLE_FMT_NONE, so it can't be mistaken for a real
  // format.
  const int sampleFmts[] = {AV_SAMPLE_FMT_S16, -1};
  int ret = SetFilterIntList(sink, "sample_fmts", sampleFmts, -1);
  if (ret >= 0) ret = slot::av_opt_set_int(sink, "all_channel_counts", 1, AV_OPT_SEARCH_CHILDREN);
  if (ret < 0 || !forceOutputFormat) return ret;

  // From here the sink accepts one layout, one channel count and one rate, for example 3, 2 and
  // 48000 for a stereo device at 48 kHz. all_channel_counts, opened above, is switched off first
  // because it contradicts explicit lists.
  const int64_t layouts[] = {device.ChannelLayout, -1};
  const int counts[] = {device.Channels, -1};
  const int rates[] = {device.Freq, -1};
  ret = slot::av_opt_set_int(sink, "all_channel_counts", 0, AV_OPT_SEARCH_CHILDREN);
  if (ret >= 0) ret = SetFilterIntList(sink, "channel_layouts", layouts, int64_t{-1});
  if (ret >= 0) ret = SetFilterIntList(sink, "channel_counts", counts, -1);
  if (ret >= 0) ret = SetFilterIntList(sink, "sample_rates", rates, -1);
  return ret;
}

int BuildAudioGraph(TFilterHost& host, TVideoState* is, const std::string& description,
                    bool forceOutputFormat) {
  AVFilterGraph* graph = is->AudioDecoding.Graph;
  int ret = slot::av_opt_set(graph, "aresample_swr_opts",
                             ResamplerOptionsText(host.ResamplerOptions()).c_str(), 0);
  if (ret < 0) return ret;

  AVFilterContext* source = nullptr;
  AVFilterContext* sink = nullptr;
  ret = CreateNamedFilter(&source, graph, "abuffer",
                          AudioSourceArguments(is->AudioDecoding.FilterSrc).c_str());
  if (ret < 0) return ret;
  ret = CreateNamedFilter(&sink, graph, "abuffersink", nullptr);
  if (ret < 0) return ret;
  ret = SetSinkFormats(sink, is->AudioOut.Tgt, forceOutputFormat);
  if (ret < 0) return ret;

  if (!description.empty())
    GetLogger()->LogFmt(host.LogSender(), llInfo, "Parse afilters: %s", description.c_str());
  ret = ConfigureFilterGraph(graph, description.empty() ? nullptr : description.c_str(), source, sink);
  if (ret < 0) return ret;

  is->AudioDecoding.InFilter = source;
  is->AudioDecoding.OutFilter = sink;
  return ret;
}

}  // namespace

std::string AudioSourceArguments(const TAudioParams& params) {
  char args[kSourceArgumentsMax + 1];
  const char* format = slot::av_get_sample_fmt_name(params.Fmt);
  // snprintf returns the length the full text needs, even when it was cut, so the check below must
  // pass before args + length is used. Stereo s16 at 48000 Hz with layout 3 gives
  // sample_rate=48000:sample_fmt=s16:channels=2:time_base=1/48000:channel_layout=0x3.
  int length = std::snprintf(args, sizeof(args), "sample_rate=%d:sample_fmt=%s:channels=%d:time_base=%d/%d",
                             params.Freq, format ? format : "none", params.Channels, 1, params.Freq);
  if (params.ChannelLayout != 0 && length >= 0 && static_cast<size_t>(length) < sizeof(args))
    std::snprintf(args + length, sizeof(args) - length, ":channel_layout=0x%" PRIx64,
                  static_cast<uint64_t>(params.ChannelLayout));
  return args;
}

int ConfigureAudioFilters(TFilterHost& host, TVideoState* is, const std::string& description,
                          bool forceOutputFormat) {
  // The old graph's filters go with it.
  is->AudioDecoding.InFilter = nullptr;
  is->AudioDecoding.OutFilter = nullptr;
  slot::avfilter_graph_free(&is->AudioDecoding.Graph);
  is->AudioDecoding.Graph = AllocFilterGraph(description);
  if (!is->AudioDecoding.Graph) return AVERROR(ENOMEM);

  const int ret = BuildAudioGraph(host, is, description, forceOutputFormat);
  if (ret < 0) {
    is->AudioDecoding.InFilter = nullptr;
    is->AudioDecoding.OutFilter = nullptr;
    slot::avfilter_graph_free(&is->AudioDecoding.Graph);
  }
  return ret;
}
