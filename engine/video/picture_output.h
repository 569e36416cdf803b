#pragma once
// TPictureOutput: the engine's share of an output back end's picture and
// subtitle work. It fills and commits picture queue slots for the back
// ends' QueuePicture, runs the subtitle decode loop of their
// DecodeSubtitles, describes an opened input for OnFileOpen and gives
// GetCurrentFrame the displayed picture as a bitmap.
//
// Threads: QueuePictureSteps, FillPictureSlot and CommitPictureSlot on the
// video decoder thread; DecodeSubtitleLoop on the subtitle decoder thread;
// FileOpenFacts on the start step's thread; CurrentFrame on the
// application's thread. Locks: CommitPictureSlot and CurrentFrame take the
// player's picture lock (picture_lock_, which guards displayed_picture_ and
// the slots' frames against the display); CurrentFrame also holds the
// bitmap's canvas lock while it sizes the bitmap, never together with the
// picture lock. The fill callbacks run under the picture lock.
//
// Ownership: nothing of its own; the queues belong to the video state, the
// picture lock, the displayed picture and the converters to the engine,
// reached through its back-end host (engine/player/back_end_host.h, the
// shared picture state and the current video state), and the subtitle
// decode step is the engine's (both outlive this object).

#include <cstdint>
#include <functional>

extern "C" {
#include <libavutil/frame.h>
}

class TBackEndHost;
class TBitmap;
struct AVSubtitle;
struct TFrameSlot;
struct TVideoState;

class TPictureOutput {
 public:
  // One subtitle of the video state's subtitle decoder into `subtitle`: < 0
  // failure or abort, 0 nothing produced, > 0 produced; empty: the loop
  // ends at once.
  using TSubtitleDecodeStep = std::function<int(TVideoState* is, AVSubtitle* subtitle)>;

  TPictureOutput(TBackEndHost& host, const TSubtitleDecodeStep& subtitleDecodeStep)
      : host_(host), subtitle_decode_step_(subtitleDecodeStep) {}
  TPictureOutput(const TPictureOutput&) = delete;
  TPictureOutput& operator=(const TPictureOutput&) = delete;

  // Take a writable slot of the picture queue (-1 when aborted); fill it;
  // run beforeQueue(slot); move the frame's reference into the slot under
  // the picture lock; push and count the picture. 0 on success.
  int QueuePictureSteps(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                        int serial, const std::function<void(TFrameSlot& slot)>& beforeQueue);
  // The slot's sample aspect ratio, even width and height, pts, duration,
  // pos and serial from the frame and the arguments.
  static void FillPictureSlot(TFrameSlot& slot, const AVFrame* frame, double pts, double duration,
                              int64_t pos, int serial);
  // Moves the frame's reference into the slot under the picture lock, pushes
  // the slot and counts the picture.
  void CommitPictureSlot(TVideoState* is, TFrameSlot& slot, AVFrame* frame);
  // Until the subtitle queue is aborted or decoding fails, decode into a
  // writable slot; bitmap subtitles get pts/serial/size, pass prepare(slot)
  // (nil = nothing) and are pushed; the events of text subtitles go to the
  // video state's TextSubtitles and the subtitle is freed. prepare
  // returning false ends the loop (the slot is not pushed).
  void DecodeSubtitleLoop(TVideoState* is, const std::function<bool(TFrameSlot& slot)>& prepare);
  // The duration in µs (0 for an image sequence) and the video stream's
  // coded size (-1, -1 without video or without a positive width).
  static void FileOpenFacts(TVideoState* is, int64_t& duration, int& frameWidth,
                            int& frameHeight);
  // The first converter's bitmap sized to the video stream's coded size and
  // painted black (0 x 0 without a video stream); then, under the picture
  // lock, for the displayed picture: pts (µs from the media start) and
  // fill(slot, bitmap); false from fill makes the bitmap 0 x 0.
  TBitmap* CurrentFrame(int64_t& pts,
                        const std::function<bool(TFrameSlot& slot, TBitmap& bitmap)>& fill);

 private:
  TBackEndHost& host_;
  const TSubtitleDecodeStep& subtitle_decode_step_;
};
