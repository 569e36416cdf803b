/*
 * Checks the option dictionaries a player hands to the libraries: their defaults, the parsing of
 * scaler flags, and a reset while the libraries are unloaded. The dictionaries are filled through
 * the same library slots the options object uses to free them, so the slots must be loaded
 * whenever entries are added or read. Failures are observed through the library's log, collected
 * in a global string by a callback.
 */
#include "ffhelpers/ff_options.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>

extern "C" {
#include <libswscale/swscale.h>
}

#include "binding/av_util_slots.h"
#include "media_test_support.h"

namespace {

std::string gErrors;

// Severity rises as the level number falls, so larger levels are dropped here. A message longer
// than 1023 characters is cut by vsnprintf.
void CaptureErrors(void*, int level, const char* format, va_list args) {
  if (level > AV_LOG_ERROR) return;
  char line[1024];
  std::vsnprintf(line, sizeof line, format, args);
  gErrors += line;
}

std::string ValueOf(const AVDictionary* dict, const char* key) {
  const AVDictionaryEntry* entry = slot::av_dict_get(dict, key, nullptr, 0);
  return entry ? entry->value : "<none>";
}

using FFOptionsTest = LibrariesTest;

TEST_F(FFOptionsTest, InitOptionsStartsOverWithBicubicScaling) {
  TFFOptions options;
  EXPECT_EQ(options.SwsFlags, SWS_BICUBIC);
  EXPECT_EQ(options.SwsDict, nullptr);
  slot::av_dict_set(&options.FormatOpts, "scan_all_pmts", "1", 0);
  slot::av_dict_set(&options.CodecOpts, "threads", "2", 0);
  slot::av_dict_set(&options.SwrOpts, "dither_method", "1", 0);
  // Stands for a user's scaler setting. The count of 1 below shows that InitOptions discards it
  // before adding its own "flags" entry.
  slot::av_dict_set(&options.SwsDict, "sws_flags", "area", 0);
  options.InitOptions();
  EXPECT_EQ(slot::av_dict_count(options.SwsDict), 1);
  EXPECT_EQ(ValueOf(options.SwsDict, "flags"), "bicubic");
  EXPECT_EQ(options.FormatOpts, nullptr);
  EXPECT_EQ(options.CodecOpts, nullptr);
  EXPECT_EQ(options.SwrOpts, nullptr);
  EXPECT_EQ(options.ResampleOpts, nullptr);
}

TEST_F(FFOptionsTest, EvalSwsFlags) {
  struct Case {
    const char* value;  // nullptr: no "sws_flags" entry
    int result_sign;    // 0 or -1
    int32_t flags;
  };
  // The flags column is compared only when parsing succeeds, so the value in the last row is not
  // used.
  const Case cases[] = {
      {nullptr, 0, SWS_BICUBIC},
      {"bilinear", 0, SWS_BILINEAR},
      {"lanczos+accurate_rnd", 0, SWS_LANCZOS | SWS_ACCURATE_RND},
      {"no_such_flag", -1, SWS_BICUBIC},
  };
  slot::av_log_set_callback(CaptureErrors);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "none");
    TFFOptions options;
    options.InitOptions();
    if (c.value) slot::av_dict_set(&options.SwsDict, "sws_flags", c.value, 0);
    gErrors.clear();
    const int result = options.EvalSwsFlags();
    // Any negative error code counts as -1, while a positive result stays as it is and fails the
    // comparison.
    EXPECT_EQ(result < 0 ? -1 : result, c.result_sign);
    if (c.result_sign == 0) {
      EXPECT_EQ(options.SwsFlags, c.flags);
    }
    // Compares two conditions: the error must be logged when parsing fails and must be absent when
    // it succeeds.
    EXPECT_EQ(gErrors.find("av_opt_eval_flags() failed") != std::string::npos, result < 0)
        << gErrors;
  }
  // The log callback is global to the library, so it would otherwise stay in place for later
  // tests.
  slot::av_log_set_callback(slot::av_log_default_callback);
}

// Once the libraries are gone, nothing is freed (and nothing crashes); after
// a reload the dictionaries are freed as usual.
TEST_F(FFOptionsTest, ResetWithoutLibraryLeavesDictionaries) {
  TFFOptions options;
  options.InitOptions();
  slot::av_dict_set(&options.CodecOpts, "threads", "2", 0);
  AVDictionary* const sws = options.SwsDict;
  AVDictionary* const codec = options.CodecOpts;
  FFLoader().UnloadLibs(AllLibraries);
  // Unloading sets the slot to nullptr, which is the state ResetOptions has to cope with. The
  // dictionaries still hold their memory, so their pointers must be kept for a later reset.
  ASSERT_EQ(slot::av_dict_free, nullptr);
  options.ResetOptions();
  EXPECT_EQ(options.SwsDict, sws);
  EXPECT_EQ(options.CodecOpts, codec);
  ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  EXPECT_EQ(ValueOf(options.CodecOpts, "threads"), "2");
  options.ResetOptions();
  EXPECT_EQ(options.SwsDict, nullptr);
  EXPECT_EQ(options.CodecOpts, nullptr);
}

}  // namespace
