// The read thread of a video state (see read_thread.h).

#include "engine/read/read_thread.h"

#include <SDL2/SDL.h>

#include <cmath>
#include <cstring>
#include <string>

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "engine/sync/clock.h"
#include "engine/open/file_name_field.h"
#include "engine/open/open_abandoned.h"
#include "engine/player/handler_error.h"
#include "engine/read/exact_seek.h"
#include "engine/read/packet_queue.h"
#include "engine/read/read_ahead.h"
#include "engine/read/read_host.h"
#include "engine/read/read_seek.h"
#include "engine/open/video_state.h"
#include "logging/logger.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr unsigned kIdleWaitUs = 10000;
// Failed reads in a row (no packet between them, end of input and "try
// again" not counted) after which the playback ends with the read error.
constexpr int kFailedReadsInARowLimit = 100;
constexpr uint32_t kIdleWaitMs = 10;
// The result of a read the time-out ended (the library's interrupt code).
constexpr int kStalled = AVERROR_EXIT;

// A packet with no references and default fields, ready for av_read_frame.
void ResetPacket(AVPacket& packet) {
  packet = AVPacket{};
  packet.pts = AV_NOPTS_VALUE;
  packet.dts = AV_NOPTS_VALUE;
  packet.pos = -1;
}

bool IsAttachedPicture(const AVStream* stream) {
  return stream && (stream->disposition & AV_DISPOSITION_ATTACHED_PIC);
}

// Clears the I/O context's end-of-file mark and error code.
void ClearInputMarks(AVIOContext* pb) {
  if (!pb) return;
  pb->eof_reached = 0;
  pb->error = 0;
}

// One run of the demultiplexing loop on an opened video state.
class TReadLoop {
 public:
  TReadLoop(TReadHost& host, TVideoState& is, const TSeekSignals& links, SDL_mutex* waitMutex)
      : host_(host),
        is_(is),
        links_(links),
        wait_mutex_(waitMutex),
        ic_(is.Read.FormatContext.load(kRelaxed)),
        file_name_(LoadFileName(is.FileName, kFileNameUnits)) {}

  // 0 when the loop ended on the abort, else the error that ends the
  // thread (and the playback): a read error under StopOnReadError or one
  // repeated kFailedReadsInARowLimit times without a packet, a failed
  // attached-picture reference.
  int Run();

 private:
  void TrackPause();
  bool PausedNetworkInput() const;
  void Seek();
  // Flushes and restarts the open streams' packet queues after a seek (a
  // new serial each), sets the external clock to the target and arms or
  // disarms the decoders' exact skipping.
  void RestartQueues(int flags, int64_t target, bool exact);
  // The landing check of an exact seek (TExactLanding) on a read packet:
  // false when the packet is to be dropped; may seek again.
  bool PassLanding(const AVPacket& packet);
  // Seeks again to the landing check's point and restarts the queues.
  void SeekBackForLanding();
  // Whether an exact seek's landing is checked: the video stream's packets
  // are read (an attached picture is not).
  bool LandingChecked() const {
    return is_.Streams.VideoStreamIndex.load(kRelaxed) >= 0 &&
           !IsAttachedPicture(is_.Streams.VideoStream.load(kRelaxed));
  }
  int QueueAttachedPicture();
  bool ShouldThrottle() const;
  // Reports the end of the media once everything is played out; an error
  // (remembered as LastErrorMessage) that ends the loop when nothing at all
  // could be decoded from the media's start.
  int CheckEnd();
  // Handles a failed read; false when the loop must end.
  bool HandleReadFailure(int result);
  // Logs a read error once until the next seek; remembered as
  // LastErrorMessage when it ends the playback.
  void ReportReadError(int result, bool remember);
  void EndOfInput();
  void Dispatch(AVPacket& packet);
  void WaitForMore();

  TReadHost& host_;
  TVideoState& is_;
  TSeekSignals links_;
  SDL_mutex* const wait_mutex_;
  AVFormatContext* const ic_;
  const std::string file_name_;
  // Read failures since the last packet (read thread only).
  int failures_in_a_row_ = 0;
  TExactLanding landing_;
};

int TReadLoop::Run() {
  AVPacket packet;
  ResetPacket(packet);
  // An exact start (armed by the open phase) lands like an exact seek.
  if (is_.Seek.VideoExactSerial.load(kRelaxed) >= 0 && LandingChecked())
    landing_.Start(is_.Seek.ExactTarget.load(kRelaxed),
                   ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0);
  while (!is_.Control.AbortRequest.load(kRelaxed)) {
    TrackPause();
    if (PausedNetworkInput()) {
      slot::av_usleep(kIdleWaitUs);
      continue;
    }
    if (is_.Seek.Request.load(kRelaxed)) Seek();
    if (is_.Read.QueueAttachmentsRequest.load(kRelaxed)) {
      if (const int result = QueueAttachedPicture(); result < 0) return result;
    }
    if (ShouldThrottle()) {
      WaitForMore();
      continue;
    }
    if (const int result = CheckEnd(); result < 0) return result;

    is_.Read.Reading.store(true, kRelaxed);
    host_.StartIOTimer();
    int result = slot::av_read_frame(ic_, &packet);
    is_.Read.Reading.store(false, kRelaxed);
    if (is_.Control.AbortRequest.load(kRelaxed)) {
      if (result >= 0) slot::av_packet_unref(&packet);
      break;
    }
    if (host_.IOTimedOut()) {
      // The data stopped inside this read. Demuxers report that as a packet
      // cut short, the end of the file or invalid data, and a later read
      // waits another Timeout: the stall is the read's result.
      if (result >= 0) slot::av_packet_unref(&packet);
      result = kStalled;
    }
    if (result < 0) {
      if (!HandleReadFailure(result)) {
        is_.Seek.WhilePaused.store(TPausedSeek::kNone, kRelaxed);
        host_.StopIOTimer();
        return result;
      }
      WaitForMore();
      continue;
    }
    is_.Read.Eof.store(false, kRelaxed);
    failures_in_a_row_ = 0;
    Dispatch(packet);
  }
  is_.Seek.WhilePaused.store(TPausedSeek::kNone, kRelaxed);
  host_.StopIOTimer();
  return 0;
}

void TReadLoop::TrackPause() {
  const bool paused = is_.Control.Paused.load(kRelaxed);
  if (paused == is_.Read.LastPaused.load(kRelaxed)) return;
  is_.Read.LastPaused.store(paused, kRelaxed);
  if (paused)
    is_.Read.PauseReturn.store(slot::av_read_pause(ic_), kRelaxed);
  else
    slot::av_read_play(ic_);
}

bool TReadLoop::PausedNetworkInput() const {
  if (!is_.Control.Paused.load(kRelaxed)) return false;
  const bool rtsp = ic_->iformat && ic_->iformat->name && std::strcmp(ic_->iformat->name, "rtsp") == 0;
  return rtsp || (ic_->pb && file_name_.rfind("mmsh:", 0) == 0);
}

void TReadLoop::Seek() {
  const TSeekRange wide = SeekRange(is_.Seek.Pos.load(kRelaxed), is_.Seek.Rel.load(kRelaxed));
  TSeekRange range = wide;
  const int requested = is_.Seek.Flags.load(kRelaxed);
  int flags = requested & kLibrarySeekFlagBits;
  bool exact = (requested & kExactSeekFlag) != 0;
  if (exact) {
    if (const std::string why = ExactSeekRefusal(ic_, flags); !why.empty()) {
      GetLogger()->LogFmt(host_.LogSender(), llWarning,
                          "%s: no exact seek (%s); seeking to the keyframe instead",
                          file_name_.c_str(), why.c_str());
      exact = false;
    } else {
      // The decoding starts at a keyframe not after the target.
      range = ExactSeekRange(range);
      flags = (flags | AVSEEK_FLAG_BACKWARD) & ~AVSEEK_FLAG_ANY;
    }
  }
  host_.StartIOTimer();
  int result = slot::avformat_seek_file(ic_, -1, range.Min, range.Target, range.Max, flags);
  if (result < 0 && exact) {
    // No keyframe before the target (a target before the first picture):
    // the decoding starts at the first one after it.
    range = wide;
    host_.StartIOTimer();
    result = slot::avformat_seek_file(ic_, -1, range.Min, range.Target, range.Max, flags);
  }
  if (result < 0) {
    host_.StartIOTimer();
    result = slot::avformat_seek_file(ic_, -1, range.Min, range.Target, range.Max,
                                      flags ^ AVSEEK_FLAG_BACKWARD);
  }
  const bool hasVideo = is_.Streams.VideoStreamIndex.load(kRelaxed) >= 0;
  if (result < 0) {
    // A seek the time-out ended says so.
    const std::string reason = host_.IOTimedOut()
                                   ? host_.LibraryFailureText("", result)
                                   : std::string();
    host_.LogError(file_name_ + ": error while seeking" + reason, false);
    is_.Seek.WhilePaused.store(TPausedSeek::kNone, kRelaxed);
    if (hasVideo) links_.VideoFrame.SetEvent();
  } else {
    RestartQueues(flags, range.Target, exact);
    if (exact && LandingChecked())
      landing_.Start(range.Target, ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0);
    else
      landing_.Stop();
  }
  is_.Read.EofLogged.store(false, kRelaxed);
  is_.Read.ErrorLogged.store(false, kRelaxed);
  is_.Read.EndReached.store(false, kRelaxed);
  is_.Seek.Served.store(true, kRelaxed);
  is_.Seek.PicturesShown.store(0, kRelaxed);
  is_.Read.StartedMidway.store(true, kRelaxed);
  is_.Read.QueueAttachmentsRequest.store(true, kRelaxed);
  is_.Read.Eof.store(false, kRelaxed);
  // With video the decoder clears the seeking flag at its first picture.
  if (!hasVideo) links_.Seeking.store(false, kRelaxed);
  // The request is cleared before the waiter is released, so a seek the
  // waiter asks for next is never taken for this one and dropped.
  is_.Seek.Request.store(false, kRelaxed);
  links_.SeekDone.SetEvent();
}

void TReadLoop::RestartQueues(int flags, int64_t target, bool exact) {
  const bool hasVideo = is_.Streams.VideoStreamIndex.load(kRelaxed) >= 0;
  is_.AudioOut.ClockValid.store(TAudioClockState::kStaleAfterSeek, kRelaxed);
  if (is_.Streams.AudioStreamIndex.load(kRelaxed) >= 0) {
    PacketQueueFlush(is_.AudioQueue);
    PacketQueueStart(is_.AudioQueue);
  }
  if (is_.Streams.SubtitleStreamIndex.load(kRelaxed) >= 0) {
    PacketQueueFlush(is_.SubtitleQueue);
    PacketQueueStart(is_.SubtitleQueue);
  }
  if (hasVideo) {
    is_.Seek.FlushSeen.store(false, kRelaxed);
    PacketQueueFlush(is_.VideoQueue);
    PacketQueueStart(is_.VideoQueue);
    links_.VideoFrame.ResetEvent();
  }
  SetClock(is_.ExternalClk,
           (flags & AVSEEK_FLAG_BYTE) ? NAN : static_cast<double>(target) / 1000000.0, 0);
  // Before the first packet of the new serials is queued.
  if (exact)
    ArmExactSeek(is_, target);
  else
    DisarmExactSeek(is_);
}

bool TReadLoop::PassLanding(const AVPacket& packet) {
  if (!landing_.Active() || packet.stream_index != is_.Streams.VideoStreamIndex.load(kRelaxed))
    return true;
  const int64_t time = packet.pts != AV_NOPTS_VALUE ? packet.pts : packet.dts;
  const AVStream* video = is_.Streams.VideoStream.load(kRelaxed);
  const int64_t timeUs =
      time == AV_NOPTS_VALUE ? INT64_MIN
                             : slot::av_rescale_q(time, video->time_base, AVRational{1, 1000000});
  switch (landing_.OnVideoPacket((packet.flags & AV_PKT_FLAG_KEY) != 0, timeUs)) {
    case TExactLanding::TStep::kPass:
      return true;
    case TExactLanding::TStep::kDrop:
      return false;
    case TExactLanding::TStep::kSeekBack:
      break;
  }
  SeekBackForLanding();
  return false;
}

void TReadLoop::SeekBackForLanding() {
  // The first keyframe came after the target, or none came: start further
  // back, from a keyframe not after the new point (or, before the first
  // one, the start).
  const int64_t point = landing_.SeekPoint();
  host_.StartIOTimer();
  int result = slot::avformat_seek_file(ic_, -1, INT64_MIN, point, point, AVSEEK_FLAG_BACKWARD);
  if (result < 0) {
    host_.StartIOTimer();
    result = slot::avformat_seek_file(ic_, -1, INT64_MIN, point, INT64_MAX, AVSEEK_FLAG_BACKWARD);
  }
  if (result < 0) {
    landing_.Stop();  // decode on from the next keyframe
    return;
  }
  RestartQueues(0, is_.Seek.ExactTarget.load(kRelaxed), true);
  is_.Read.Eof.store(false, kRelaxed);
}

int TReadLoop::QueueAttachedPicture() {
  AVStream* video = is_.Streams.VideoStream.load(kRelaxed);
  if (is_.Streams.VideoStreamIndex.load(kRelaxed) >= 0 && IsAttachedPicture(video)) {
    AVPacket copy;
    ResetPacket(copy);
    if (const int result = slot::av_packet_ref(&copy, &video->attached_pic); result < 0)
      return result;
    PacketQueuePut(is_.VideoQueue, &copy);
    PacketQueuePutNull(is_.VideoQueue, is_.Streams.VideoStreamIndex.load(kRelaxed));
  }
  is_.Read.QueueAttachmentsRequest.store(false, kRelaxed);
  return 0;
}

bool TReadLoop::ShouldThrottle() const {
  if (host_.InfiniteBuffer() >= 1) return false;
  const int64_t queued = int64_t{is_.AudioQueue.Size.load(kRelaxed)} +
                         is_.VideoQueue.Size.load(kRelaxed) + is_.SubtitleQueue.Size.load(kRelaxed);
  if (queued > kMaxQueueSize) return true;
  return StreamHasEnoughPackets(is_.Streams.AudioStream.load(kRelaxed),
                                is_.Streams.AudioStreamIndex.load(kRelaxed), is_.AudioQueue) &&
         StreamHasEnoughPackets(is_.Streams.VideoStream.load(kRelaxed),
                                is_.Streams.VideoStreamIndex.load(kRelaxed), is_.VideoQueue) &&
         StreamHasEnoughPackets(is_.Streams.SubtitleStream.load(kRelaxed),
                                is_.Streams.SubtitleStreamIndex.load(kRelaxed), is_.SubtitleQueue);
}

int TReadLoop::CheckEnd() {
  if (is_.Control.Paused.load(kRelaxed) || is_.Read.CaptureDevice.load(kRelaxed) ||
      is_.Read.EndReached.load(kRelaxed))
    return 0;
  const auto drained = [](const AVStream* stream, const TDecoder& decoder,
                          const TPacketQueue& queue, const TFrameQueue& frames) {
    return !stream || (decoder.Finished.load(kRelaxed) == queue.Serial.load(kRelaxed) &&
                       FrameQueueRemaining(frames) == 0);
  };
  // Sound taken from the sample queue is not played yet: a frame may hold a
  // second of it. The audio output has played out once two callbacks in a
  // row found nothing left.
  const bool soundPlayedOut = is_.AudioOut.IdleCallbacks.load(kRelaxed) >= 2;
  if (!drained(is_.Streams.AudioStream.load(kRelaxed), is_.AudioDecoding.Decoder, is_.AudioQueue,
               is_.SampleQueue) ||
      (is_.Streams.AudioStream.load(kRelaxed) && !soundPlayedOut) ||
      !drained(is_.Streams.VideoStream.load(kRelaxed), is_.VideoDecoding.Decoder, is_.VideoQueue,
               is_.PictureQueue))
    return 0;
  is_.Read.EndReached.store(true, kRelaxed);
  if (!is_.Read.FrameDecoded.load(kRelaxed) && !is_.Read.StartedMidway.load(kRelaxed)) {
    // A cut-short or broken file whose streams gave no picture and no sound.
    host_.LogError(
        "Nothing could be decoded from \"" + file_name_ + "\": no picture and no sound.", true);
    return AVERROR_INVALIDDATA;
  }
  host_.PostPlayState(psEnd);
  if (host_.EndAction() != eaReportEnd) host_.DoEndAction();
  return 0;
}

bool TReadLoop::HandleReadFailure(int result) {
  if (is_.Streams.VideoStreamIndex.load(kRelaxed) >= 0) links_.VideoFrame.SetEvent();
  AVIOContext* pb = ic_->pb;
  if (result == kStalled) {
    // A read error whatever the I/O context's marks say (the demuxer may
    // have cleared them); under StopOnReadError it ends the playback.
    ReportReadError(result, host_.StopOnReadError());
    if (host_.StopOnReadError()) return false;
    ClearInputMarks(pb);
    return true;
  }
  if ((result == AVERROR_EOF || result == AVERROR(EPIPE)) &&
      landing_.OnEnd() == TExactLanding::TStep::kSeekBack) {
    SeekBackForLanding();
    ClearInputMarks(pb);
    return true;
  }
  if (result == AVERROR_EOF || result == AVERROR(EPIPE)) {
    EndOfInput();
  } else if (result == AVERROR(EAGAIN)) {
    slot::av_usleep(kIdleWaitUs);
    ClearInputMarks(pb);
  } else if (pb && pb->error == AVERROR(EAGAIN)) {
    slot::av_usleep(kIdleWaitUs);
    ClearInputMarks(pb);
  } else if (slot::avio_feof(pb) && (pb->error == 0 || pb->error == AVERROR_EOF)) {
    // The I/O context marks a failed read as the end of its data too; only
    // an end without an error is the end of the input.
    if (host_.EOFAsEnd())
      EndOfInput();
    else
      ClearInputMarks(pb);  // a growing file: read on
  } else {
    // A failure that repeats without a packet in between (a demuxer whose
    // seek the input refuses tries it again at every read) ends the
    // playback after a bounded number of tries.
    const bool givingUp = ++failures_in_a_row_ >= kFailedReadsInARowLimit;
    const bool ends = givingUp || (pb && pb->error && host_.StopOnReadError());
    ReportReadError(result, ends);
    if (givingUp) return false;
    if (result == AVERROR(EPERM) && host_.ErrorAsEnd()) EndOfInput();
  }
  if (pb && pb->error) {
    if (host_.StopOnReadError()) return false;
    ClearInputMarks(pb);
  }
  return true;
}

void TReadLoop::ReportReadError(int result, bool remember) {
  if (is_.Read.ImageSequence.load(kRelaxed)) return;
  if (is_.Read.ErrorLogged.exchange(true, kRelaxed) && !remember) return;
  // A stalled connection names the time-out rather than the library's exit.
  host_.LogError(
      host_.LibraryFailureText("error while reading file " + file_name_, result),
      remember);
}

void TReadLoop::EndOfInput() {
  if (!is_.Read.Eof.load(kRelaxed)) {
    if (const int index = is_.Streams.VideoStreamIndex.load(kRelaxed); index >= 0)
      PacketQueuePutNull(is_.VideoQueue, index);
    if (const int index = is_.Streams.AudioStreamIndex.load(kRelaxed); index >= 0)
      PacketQueuePutNull(is_.AudioQueue, index);
    if (const int index = is_.Streams.SubtitleStreamIndex.load(kRelaxed); index >= 0)
      PacketQueuePutNull(is_.SubtitleQueue, index);
    is_.Read.Eof.store(true, kRelaxed);
  }
  // An audio output waiting for samples that will never come stops waiting.
  if (is_.Streams.AudioStreamIndex.load(kRelaxed) >= 0 &&
      is_.AudioQueue.PacketCount.load(kRelaxed) == 0) {
    is_.AudioQueue.NoMoreData.store(1, kRelaxed);
    FrameQueueSignal(is_.SampleQueue);
  }
  if (!is_.Read.ImageSequence.load(kRelaxed) && !is_.Read.EofLogged.load(kRelaxed)) {
    is_.Read.EofLogged.store(true, kRelaxed);
    GetLogger()->LogFmt(host_.LogSender(), llInfo, "reach end of file: %s", file_name_.c_str());
  }
  if (ic_->pb) ic_->pb->error = 0;
}

void TReadLoop::Dispatch(AVPacket& packet) {
  const int index = packet.stream_index;
  if (!PassLanding(packet))
    slot::av_packet_unref(&packet);
  else if (index == is_.Streams.AudioStreamIndex.load(kRelaxed))
    PacketQueuePut(is_.AudioQueue, &packet);
  else if (index == is_.Streams.VideoStreamIndex.load(kRelaxed) &&
           !IsAttachedPicture(is_.Streams.VideoStream.load(kRelaxed)))
    PacketQueuePut(is_.VideoQueue, &packet);
  else if (index == is_.Streams.SubtitleStreamIndex.load(kRelaxed))
    PacketQueuePut(is_.SubtitleQueue, &packet);
  else
    slot::av_packet_unref(&packet);
  // The references moved into the queue (or were released).
  ResetPacket(packet);
}

void TReadLoop::WaitForMore() {
  slot::SDL_LockMutex(wait_mutex_);
  slot::SDL_CondWaitTimeout(is_.ContinueReadCond, wait_mutex_, kIdleWaitMs);
  slot::SDL_UnlockMutex(wait_mutex_);
}

}  // namespace

int ReadThread(TReadHost& host, const TSeekSignals& signals, TVideoState* is) {
  int result = 0;
  SDL_mutex* waitMutex = slot::SDL_CreateMutex();
  if (!waitMutex) {
    GetLogger()->LogFmt(host.LogSender(), llFatal, "SDL_CreateMutex(): %s", slot::SDL_GetError());
    result = AVERROR(ENOMEM);
  } else {
    // Nothing may escape a thread the media library started.
    try {
      if (!is->OpenPlan.PhaseInOpener()) result = host.OpenInput(is);
      if (result >= 0) {
        TReadLoop loop(host, *is, signals, waitMutex);
        result = loop.Run();
      }
    } catch (const TOpenAbandoned&) {
      // The player went inside the open's handler: nothing of it is touched
      // any more (the thread's entry frees what the open made).
      slot::SDL_DestroyMutex(waitMutex);
      throw;
    } catch (...) {
      LogCurrentException(host.LogSender(), llFatal, "ReadThread Exception: ");
      result = -1;
    }
  }
  // Seek waiters stop waiting for a loop that is gone.
  is->Read.LoopEnded.store(true, kRelaxed);
  signals.SeekDone.SetEvent();
  signals.VideoFrame.SetEvent();
  host.FinishOpenPhase(is, result);  // may hand `is` to the fail thread
  if (waitMutex) slot::SDL_DestroyMutex(waitMutex);
  return 0;
}
