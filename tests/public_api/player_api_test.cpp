// player.h alone: the player's value types and what the player class offers
// without an instance (the subtitle files beside a media file).

#include "mediasuite/player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

TEST(PlayerApi, ValueTypesStartEmpty) {
  const TPlaybackStatsSnapshot stats;
  EXPECT_EQ(stats.PicturesShown, 0);
  EXPECT_TRUE(std::isnan(stats.LastAVDiff));
  for (double ms : stats.StartupMs) EXPECT_TRUE(std::isnan(ms));
  const TTrackInfo track;
  EXPECT_TRUE(track.Codec.empty());
  EXPECT_EQ(kNoTimestamp, INT64_MIN);
  AVPicture picture{};
  EXPECT_EQ(sizeof picture.data / sizeof picture.data[0], 8u);
}

TEST(PlayerApi, SubtitleFilesBesideAMediaFileInNameOrder) {
  const std::string folder = std::string(TEST_BINARY_DIR) + "/";
  const std::vector<std::string> made = {"beside.srt", "beside.en.ass", "beside.vtt", "other.srt",
                                         "beside.txt"};
  for (const std::string& name : made) std::ofstream(folder + name) << "1\n";
  EXPECT_EQ(TFFBasePlayer::SubtitleFilesBeside(folder + "beside.mkv"),
            (std::vector<std::string>{folder + "beside.en.ass", folder + "beside.srt",
                                      folder + "beside.vtt"}));
  for (const std::string& name : made) std::remove((folder + name).c_str());
}
