// Replacements for avfilter entry points that FFmpeg 5.1 removed.

#include "binding/av_filter_slots.h"
#include "binding/legacy_private_symbol.h"

namespace legacy {

// Registration: every filter is registered at library start-up now.
void avfilter_register_all() {}

// The old linked-list walk, over av_filter_iterate (not a listed entry point,
// looked up in the bound module).
const AVFilter* av_filter_next(const AVFilter* prev) {
  using Iterate = const AVFilter* (*)(void**);
  auto iterate = PrivateLibraryFunction<Iterate>(
      reinterpret_cast<const void*>(slot::avfilter_get_by_name), "av_filter_iterate");
  return NextInIteration(iterate, prev);
}

}  // namespace legacy
