// The old one-call decode and encode functions over the current
// send/receive API.
//
// Decode: one call takes one packet and hands out at most one frame
// (*got = 1). A packet of size 0 (or no packet) drains the decoder: each such
// call hands out one of the delayed frames until none is left. When the
// decoder refuses the packet because it still holds output, one frame is
// handed out first and the packet offered again; if it is still refused, the
// call reports 0 bytes consumed so the caller offers it again, as the old
// partial-consumption contract allowed. Nothing is dropped either way.
//
// Encode: likewise one frame in (none drains), at most one packet out.

#include <cerrno>

#include "binding/av_codec_slots.h"
#include "binding/legacy_api.h"

namespace {

bool IsDrainPacket(const AVPacket* packet) {
  return !packet || (packet->size == 0 && !packet->data);
}

// Takes one frame if the decoder has one: 1 = got one, 0 = none yet or
// drained, negative = error.
int TakeFrame(AVCodecContext* context, AVFrame* frame) {
  const int result = slot::avcodec_receive_frame(context, frame);
  if (result == 0) return 1;
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
  return result;
}

int DecodeOne(AVCodecContext* context, AVFrame* frame, int* got, const AVPacket* packet) {
  *got = 0;
  if (IsDrainPacket(packet)) {
    const int sent = slot::avcodec_send_packet(context, nullptr);
    if (sent < 0 && sent != AVERROR_EOF) return sent;  // EOF: draining already
    const int taken = TakeFrame(context, frame);
    if (taken < 0) return taken;
    *got = taken;
    return 0;
  }
  int sent = slot::avcodec_send_packet(context, packet);
  if (sent == AVERROR(EAGAIN)) {
    const int taken = TakeFrame(context, frame);
    if (taken < 0) return taken;
    if (taken == 0) return AVERROR(EAGAIN);  // neither input nor output possible
    *got = 1;
    sent = slot::avcodec_send_packet(context, packet);
    if (sent == AVERROR(EAGAIN)) return 0;  // offer the packet again
    if (sent < 0) return sent;
    return packet->size;
  }
  if (sent < 0) return sent;
  const int taken = TakeFrame(context, frame);
  if (taken < 0) return taken;
  *got = taken;
  return packet->size;
}

// Takes one packet if the encoder has one: 1 = got one, 0 = none, negative =
// error.
int TakePacket(AVCodecContext* context, AVPacket* packet) {
  const int result = slot::avcodec_receive_packet(context, packet);
  if (result == 0) return 1;
  if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return 0;
  return result;
}

int EncodeOne(AVCodecContext* context, AVPacket* packet, const AVFrame* frame, int* got) {
  *got = 0;
  int sent = slot::avcodec_send_frame(context, frame);
  if (!frame && sent == AVERROR_EOF) sent = 0;  // draining already
  if (sent == AVERROR(EAGAIN)) {
    // The encoder holds output: hand it out, then the frame must go in, as
    // the old call had no way to refuse it.
    const int taken = TakePacket(context, packet);
    if (taken <= 0) return taken < 0 ? taken : AVERROR(EAGAIN);
    sent = slot::avcodec_send_frame(context, frame);
    if (sent < 0) {
      slot::av_packet_unref(packet);
      return sent;
    }
    *got = 1;
    return 0;
  }
  if (sent < 0) return sent;
  const int taken = TakePacket(context, packet);
  if (taken < 0) return taken;
  *got = taken;
  return 0;
}

}  // namespace

namespace legacy {

int avcodec_decode_audio4(AVCodecContext* avctx, AVFrame* frame, int* got_frame_ptr,
                          const AVPacket* avpkt) {
  return DecodeOne(avctx, frame, got_frame_ptr, avpkt);
}

int avcodec_decode_video2(AVCodecContext* avctx, AVFrame* picture, int* got_picture_ptr,
                          const AVPacket* avpkt) {
  return DecodeOne(avctx, picture, got_picture_ptr, avpkt);
}

int avcodec_encode_audio2(AVCodecContext* avctx, AVPacket* avpkt, const AVFrame* frame,
                          int* got_packet_ptr) {
  return EncodeOne(avctx, avpkt, frame, got_packet_ptr);
}

int avcodec_encode_video2(AVCodecContext* avctx, AVPacket* avpkt, const AVFrame* frame,
                          int* got_packet_ptr) {
  return EncodeOne(avctx, avpkt, frame, got_packet_ptr);
}

}  // namespace legacy
