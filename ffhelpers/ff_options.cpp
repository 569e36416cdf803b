/*
 * Frees and presets a component's option dictionaries and evaluates scaler flags from one of them.
 * av_dict_free nulls each pointer, so a repeated reset finds nothing to free.
 */
#include "ffhelpers/ff_options.h"

#include "binding/av_util_slots.h"
#include "binding/sw_scale_slots.h"

void TFFOptions::ResetOptions() {
  if (!slot::av_dict_free) return;
  slot::av_dict_free(&SwrOpts);
  slot::av_dict_free(&SwsDict);
  slot::av_dict_free(&FormatOpts);
  slot::av_dict_free(&CodecOpts);
  slot::av_dict_free(&ResampleOpts);
}

void TFFOptions::InitOptions() {
  ResetOptions();
  slot::av_dict_set(&SwsDict, "flags", "bicubic", 0);
}

int TFFOptions::EvalSwsFlags() {
  const AVDictionaryEntry* entry = slot::av_dict_get(SwsDict, "sws_flags", nullptr, 0);
  // Without an entry SwsFlags keeps its value and the call counts as a success.
  if (!entry) return 0;
  const AVClass* cls = slot::sws_get_class();
  const AVOption* option =
      slot::av_opt_find(&cls, "sws_flags", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ);
  const int result = slot::av_opt_eval_flags(&cls, option, entry->value, &SwsFlags);
  if (result < 0) {
    slot::av_log(nullptr, AV_LOG_ERROR, "av_opt_eval_flags() failed");
    return result;
  }
  return 0;
}
