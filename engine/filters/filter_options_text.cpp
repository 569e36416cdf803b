/*
 * Flattens an option dictionary into one text for a filter graph, optionally renaming the scaler
 * flags key on the way.
 */
#include "engine/filters/filter_options_text.h"

#include <cstring>

#include "binding/av_util_slots.h"

namespace {

std::string OptionsText(const AVDictionary* dict, bool renameSwsFlags) {
  std::string text;
  const AVDictionaryEntry* entry = nullptr;
  // The empty key with AV_DICT_IGNORE_SUFFIX matches every entry, and passing the previous entry
  // back moves on to the next.
  while ((entry = slot::av_dict_get(dict, "", entry, AV_DICT_IGNORE_SUFFIX))) {
    const bool swsFlags = renameSwsFlags && std::strcmp(entry->key, "sws_flags") == 0;
    text += swsFlags ? "flags" : entry->key;
    text += '=';
    text += entry->value;
    text += ':';
  }
  // Drops the colon after the last pair: sws_flags=bicubic and threads=1 become
  // flags=bicubic:threads=1 when renaming is on.
  if (!text.empty()) text.pop_back();
  if (text.size() > kFilterOptionsTextMax) text.resize(kFilterOptionsTextMax);
  return text;
}

}  // namespace

std::string ScalerOptionsText(const AVDictionary* swsDict) { return OptionsText(swsDict, true); }
std::string ResamplerOptionsText(const AVDictionary* swrOpts) { return OptionsText(swrOpts, false); }
