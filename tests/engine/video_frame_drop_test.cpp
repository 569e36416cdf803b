// Early picture drops: a decoded picture already late for the master clock
// is dropped before it is queued, only when FrameDrop allows it (auto: not
// with the video clock as master, not while a frame step is pending) and
// only when the comparison means something (the same serial, a master value
// within 10 s, more packets waiting).

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "decoder_test_support.h"
#include "engine/decode/video_decoder_thread.h"
#include "filter_test_support.h"

namespace {

struct DropCase {
  const char* name;
  int32_t frameDrop;
  int syncType;
  double pts;          // seconds; the stream's time base is 1/25
  double master;       // master clock value, NaN none
  double filterDelay;  // last filter delay
  int step;
  bool clockOnDecoderSerial;
  bool morePackets;
  bool dropped;
};

constexpr double kNone = NAN;

const DropCase kCases[] = {
    {"late picture, auto", -1, kSyncExternalClock, 1.0, 2.0, 0, 0, true, true, true},
    {"picture ahead of the clock", -1, kSyncExternalClock, 3.0, 2.0, 0, 0, true, true, false},
    {"FrameDrop 0 never drops", 0, kSyncExternalClock, 1.0, 2.0, 0, 0, true, true, false},
    {"auto keeps with the video clock master", -1, kSyncVideoMaster, 1.0, 2.0, 0, 0, true, true,
     false},
    {"FrameDrop 1 drops with the video clock master", 1, kSyncVideoMaster, 1.0, 2.0, 0, 0, true,
     true, true},
    {"auto keeps while a step is pending", -1, kSyncExternalClock, 1.0, 2.0, 0, 1, true, true,
     false},
    {"FrameDrop 1 drops while a step is pending", 1, kSyncExternalClock, 1.0, 2.0, 0, 1, true, true,
     true},
    {"more than 10 s late is a jump, not lateness", -1, kSyncExternalClock, 1.0, 12.0, 0, 0, true,
     true, false},
    {"the filter delay makes an early picture late", -1, kSyncExternalClock, 2.2, 2.0, 0.4, 0,
     true, true, true},
    {"master clock without a value", -1, kSyncExternalClock, 1.0, kNone, 0, 0, true, true, false},
    {"video clock of an older serial", -1, kSyncExternalClock, 1.0, 2.0, 0, 0, false, true, false},
    {"last packet of the queue", -1, kSyncExternalClock, 1.0, 2.0, 0, 0, true, false, false},
};

using VideoFrameDropTest = DecoderTest;

TEST_F(VideoFrameDropTest, DropsOnlyLatePicturesThatMayBeDropped) {
  TTestVideoStream stream;  // time base 1/25
  for (const DropCase& c : kCases) {
    SCOPED_TRACE(c.name);
    NewVideoState(c.syncType);
    is_->Streams.VideoStream = stream.get();
    player_->SetFrameDrop(c.frameDrop);
    OpenRawVideoDecoder();  // queue serial 1
    Put(is_->VideoQueue, MakePacket(4, 50, std::lround(c.pts * 25)));
    if (c.morePackets) Put(is_->VideoQueue, MakePacket(4, 60, std::lround(c.pts * 25) + 1));

    const int clockSerial = c.clockOnDecoderSerial ? 1 : 0;
    SetClock(is_->VideoClk, c.syncType == kSyncVideoMaster ? c.master : kNone, clockSerial);
    SetClock(is_->ExternalClk, c.master, 0);
    is_->VideoDecoding.LastFilterDelay = c.filterDelay;
    is_->Control.Step = c.step ? TFrameStep::kStepping : TFrameStep::kNone;

    FrameHolder frame(slot::av_frame_alloc());
    const int got = GetVideoFrame(*hosts_, is_.get(), frame.get());
    EXPECT_EQ(got, c.dropped ? 0 : 1);
    EXPECT_EQ(is_->VideoDecoding.FrameDropsEarly, c.dropped ? 1 : 0);
    if (got == 1) {
      EXPECT_EQ(frame->pts, std::lround(c.pts * 25));
      EXPECT_EQ(is_->VideoDecoding.LastFrameWidth, 2);
      EXPECT_EQ(is_->VideoDecoding.LastFrameHeight, 2);
    } else {
      EXPECT_EQ(frame->buf[0], nullptr) << "a dropped picture keeps its buffer";
    }
  }
}

}  // namespace
