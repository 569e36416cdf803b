/*
 * Keeps a snapshot of figures about a format context and answers queries on it.
 * AttachFormatContext and Close change the context pointer, and each then runs UpdateInfo so that
 * the figures follow it. The stream queries and FileInfo read the context itself instead of the
 * snapshot. Their failures go through LogMessage, which also stores the text for LastError.
 */
#include "info/custom_decoder.h"

#include <cstdio>

#include "binding/av_format_slots.h"
#include "binding/library_loader.h"
#include "info/input_size.h"
#include "info/media_report.h"
#include "logging/log_levels.h"
#include "logging/logger.h"
#include "platform/lock.h"

TCustomDecoder::TCustomDecoder() : options_(std::make_unique<TFFOptions>()) { UpdateInfo(); }

TCustomDecoder::~TCustomDecoder() {
  // Runs this class's Close: a derived class has closed its own state in its
  // destructor already.
  TCustomDecoder::Close();
}

std::string TCustomDecoder::LastError() const {
  TLockGuard lock(last_error_lock_);
  return last_error_;
}

// Resets everything to -1 first, so a detached component keeps no old figures. A concurrent reader
// can briefly see -1 during a refresh.
void TCustomDecoder::UpdateInfo() {
  file_size_ = -1;
  stream_count_ = -1;
  program_count_ = -1;
  audio_stream_count_ = -1;
  video_stream_count_ = -1;
  subtitle_stream_count_ = -1;
  first_audio_stream_ = -1;
  first_video_stream_ = -1;
  first_subtitle_stream_ = -1;
  const AVFormatContext* ctx = format_context_.load();
  if (!ctx) return;

  file_size_ = InputSizeOf(ctx);
  stream_count_ = static_cast<int32_t>(ctx->nb_streams);
  program_count_ = static_cast<int32_t>(ctx->nb_programs);
  // Counted in locals and stored after the loop, so readers never see a partial count. With
  // streams video, audio, audio, data the results are one video, two audio, first audio 1 and zero
  // subtitles with first index -1; the data stream shows only in the total.
  int32_t audio = 0, video = 0, subtitle = 0;
  int32_t firstAudio = -1, firstVideo = -1, firstSubtitle = -1;
  for (unsigned i = 0; i < ctx->nb_streams; ++i) {
    const int32_t index = static_cast<int32_t>(i);
    switch (ctx->streams[i]->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        ++video;
        if (firstVideo < 0) firstVideo = index;
        break;
      case AVMEDIA_TYPE_AUDIO:
        ++audio;
        if (firstAudio < 0) firstAudio = index;
        break;
      case AVMEDIA_TYPE_SUBTITLE:
        ++subtitle;
        if (firstSubtitle < 0) firstSubtitle = index;
        break;
      default:
        break;
    }
  }
  audio_stream_count_ = audio;
  video_stream_count_ = video;
  subtitle_stream_count_ = subtitle;
  first_audio_stream_ = firstAudio;
  first_video_stream_ = firstVideo;
  first_subtitle_stream_ = firstSubtitle;
}

void TCustomDecoder::AttachFormatContext(AVFormatContext* ctx) {
  if (ctx == format_context_.load()) return;
  // Checked before Close, so a throw leaves the old context attached.
  FFLoader().CheckLibsLoaded(DecoderLibraries);
  // Must precede the change to owns_context_, because Close uses that flag to decide what happens
  // to the old context.
  Close();
  owns_context_ = false;
  format_context_ = ctx;
  UpdateInfo();
}

void TCustomDecoder::Close() {
  // A local copy is needed because avformat_close_input nulls the pointer it is given, and the
  // atomic member cannot be passed that way.
  if (AVFormatContext* ctx = format_context_.load()) {
    if (owns_context_) slot::avformat_close_input(&ctx);
    format_context_ = nullptr;
  }
  UpdateInfo();
}

std::string TCustomDecoder::FileInfo() {
  const AVFormatContext* ctx = format_context_.load();
  if (!ctx) {
    LogMessage(AV_LOG_WARNING, kFileNotLoaded);
    return "";
  }
  std::string report;
  for (const std::string& line : MediaReportLines(ctx)) report += line + "\r\n";
  return report;
}

bool TCustomDecoder::IsStreamOfType(int index, int mediaType) {
  const AVFormatContext* ctx = format_context_.load();
  if (!ctx) {
    LogMessage(AV_LOG_WARNING, kFileNotLoaded);
    return false;
  }
  // The negative test comes first, since the cast would turn -1 into a huge unsigned value.
  if (index < 0 || static_cast<unsigned>(index) >= ctx->nb_streams) {
    char text[64];
    std::snprintf(text, sizeof text, "stream index #%d is invalid.", index);
    LogMessage(AV_LOG_ERROR, text);
    return false;
  }
  return ctx->streams[index]->codecpar->codec_type == mediaType;
}

bool TCustomDecoder::IsAudioStream(int index) { return IsStreamOfType(index, AVMEDIA_TYPE_AUDIO); }

bool TCustomDecoder::IsVideoStream(int index) { return IsStreamOfType(index, AVMEDIA_TYPE_VIDEO); }

bool TCustomDecoder::IsSubtitleStream(int index) {
  return IsStreamOfType(index, AVMEDIA_TYPE_SUBTITLE);
}

void TCustomDecoder::LogMessage(int libLevel, const std::string& text) {
  {
    // The inner scope releases the lock before the logger runs, so code called from there can use
    // LastError without deadlocking.
    TLockGuard lock(last_error_lock_);
    last_error_ = text;
  }
  GetLogger()->Log(this, LibLevelToLogLevel(libLevel), text);
}
