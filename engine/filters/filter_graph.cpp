#include "engine/filters/filter_graph.h"

#include <cerrno>
#include <utility>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/opt.h>
}

#include "binding/av_filter_slots.h"
#include "binding/av_util_slots.h"

AVFilterGraph* AllocFilterGraph([[maybe_unused]] const std::string& description) {
  AVFilterGraph* graph = slot::avfilter_graph_alloc();
  if (graph) graph->nb_threads = 1;
  return graph;
}

std::string FilterInstanceName(const std::string& filterName) {
  return kFilterNamePrefix + filterName;
}

int CreateNamedFilter(AVFilterContext** context, AVFilterGraph* graph, const char* filterName,
                      const char* args) {
  const AVFilter* filter = slot::avfilter_get_by_name(filterName);
  if (!filter) return AVERROR_FILTER_NOT_FOUND;
  return slot::avfilter_graph_create_filter(context, filter, FilterInstanceName(filterName).c_str(),
                                            args, nullptr, graph);
}

namespace {

template <class T>
int SetIntList(AVFilterContext* filter, const char* name, const T* values, T terminator) {
  size_t count = 0;
  while (values[count] != terminator) ++count;
  return slot::av_opt_set_bin(filter, name, reinterpret_cast<const uint8_t*>(values),
                              static_cast<int>(count * sizeof(T)), AV_OPT_SEARCH_CHILDREN);
}

// Pad lists for avfilter_graph_parse_ptr, freed with their own function.
struct TInOutList {
  AVFilterInOut* list = slot::avfilter_inout_alloc();
  ~TInOutList() { slot::avfilter_inout_free(&list); }
  // Names the list and points it at pad 0 of `filter`; false when out of memory.
  bool Init(const char* name, AVFilterContext* filter) {
    if (!list) return false;
    list->name = slot::av_strdup(name);
    list->filter_ctx = filter;
    list->pad_idx = 0;
    list->next = nullptr;
    return list->name != nullptr;
  }
};

}  // namespace

int SetFilterIntList(AVFilterContext* filter, const char* name, const int* values, int terminator) {
  return SetIntList(filter, name, values, terminator);
}
int SetFilterIntList(AVFilterContext* filter, const char* name, const int64_t* values,
                     int64_t terminator) {
  return SetIntList(filter, name, values, terminator);
}

int ConfigureFilterGraph(AVFilterGraph* graph, const char* description, AVFilterContext* source,
                         AVFilterContext* sink) {
  const unsigned ownFilters = graph->nb_filters;
  int ret;
  if (description && *description) {
    // The description's open output is fed by the source ("in"), its open
    // input feeds the sink ("out").
    TInOutList outputs;
    TInOutList inputs;
    if (!outputs.Init("in", source) || !inputs.Init("out", sink)) return AVERROR(ENOMEM);
    ret = slot::avfilter_graph_parse_ptr(graph, description, &inputs.list, &outputs.list, nullptr);
  } else {
    ret = slot::avfilter_link(source, 0, sink, 0);
  }
  if (ret < 0) return ret;

  // The graph's filters are [engine's own..., description's...]. Move the
  // description's to the front (each swapped with the one the same distance
  // from the start) so that they are configured first.
  const unsigned added = graph->nb_filters - ownFilters;
  for (unsigned i = 0; i < added; ++i) std::swap(graph->filters[i], graph->filters[i + ownFilters]);
  return slot::avfilter_graph_config(graph, nullptr);
}

bool InsertFilter(AVFilterGraph* graph, AVFilterContext*& lastFilter, const char* filterName,
                  const char* arg, int* result) {
  AVFilterContext* filter = nullptr;
  int ret = CreateNamedFilter(&filter, graph, filterName, arg);
  if (ret >= 0) ret = slot::avfilter_link(filter, 0, lastFilter, 0);
  if (result) *result = ret < 0 ? ret : 0;
  if (ret < 0) return false;
  lastFilter = filter;
  return true;
}
