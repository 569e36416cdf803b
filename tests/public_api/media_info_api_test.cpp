// media_info.h alone: the media-information component without a file and
// the time formatting.

#include "mediasuite/media_info.h"

#include <gtest/gtest.h>

extern "C" {
#include <libavutil/rational.h>  // AVRational is the application's to make
}

TEST(MediaInfoApi, ComponentWithoutFileAndTimeTexts) {
  TFFDecoder info;
  EXPECT_EQ(info.ClassName(), "TFFDecoder");
  EXPECT_EQ(info.Version(), "7.0");
  EXPECT_EQ(info.StreamCount(), -1);
  EXPECT_EQ(info.FormatContext(), nullptr);
  EXPECT_FALSE(info.IsVideoStream(0));
  info.Options();  // the option dictionaries (complete type)
  info.FormatConverter();
  info.Close();

  EXPECT_EQ(FormatTimestamp(0), "00:00:00.005");
  EXPECT_EQ(FormatTimestamp(3723004000), "01:02:03.009");
  EXPECT_EQ(FormatStreamTime(AVRational{1, 1000000}, 1000000), "00:00:01.005");
  EXPECT_EQ(FrameIntervalOf(AVRational{25, 1}), 40000);
  EXPECT_EQ(FrameIntervalOf(AVRational{0, 1}), 40000);
}
