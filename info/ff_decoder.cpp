/*
 * Frees the decoding state and answers seek requests, none of which ends in a seek. Close and the
 * destructor share ResetDecodingState, which may run repeatedly because the free calls null the
 * pointers they are given.
 */
#include "info/ff_decoder.h"

#include <stdexcept>

#include "binding/av_codec_slots.h"
#include "binding/av_filter_slots.h"
#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "binding/sw_resample_slots.h"
#include "platform/text.h"

TFFDecoder::~TFFDecoder() {
  // The class-qualified call does without virtual dispatch, which could not reach a derived
  // override during destruction anyway.
  TFFDecoder::Close();
  if (video_frame_) slot::av_frame_free(&video_frame_);
  if (audio_frame_) slot::av_frame_free(&audio_frame_);
}

void TFFDecoder::Close() {
  ResetDecodingState();
  TCustomDecoder::Close();
}

void TFFDecoder::ResetDecodingState() {
  if (video_codec_context_) slot::avcodec_free_context(&video_codec_context_);
  if (audio_codec_context_) slot::avcodec_free_context(&audio_codec_context_);
  FreeResampler();
  if (video_filter_graph_) slot::avfilter_graph_free(&video_filter_graph_);
}

void TFFDecoder::FreeResampler() {
  if (resampler_) slot::swr_free(&resampler_);
}

bool TFFDecoder::Seek(int64_t /*position*/, int /*flags*/) {
  const AVFormatContext* ctx = FormatContext();
  if (!ctx) {
    LogMessage(AV_LOG_WARNING, kFileNotLoaded);
    return false;
  }
  if (!OwnsContext()) {
    LogMessage(AV_LOG_WARNING, "file cannot be seeked, handle is readonly.");
    // The exception takes its text from LastError, so the LogMessage call has to come first.
    throw std::runtime_error(LastError());
  }
  if (SameTextAscii(ctx->iformat->name, "image2")) {
    LogMessage(AV_LOG_INFO, "\"image2\" format cannot to be seeked.");
    return false;
  }
  // Only an input the component opened itself could be sought, and the
  // component opens none.
  return false;
}
