// The steps of one open phase (see open_phase.h).

#include "engine/open/open_phase.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "engine/open/file_name_field.h"
#include "engine/open/memory_io_context.h"
#include "engine/open/open_abandoned.h"
#include "engine/open/sample_aspect_guess.h"
#include "engine/open/stream_component.h"
#include "engine/open/video_state.h"
#include "engine/player/handler_error.h"
#include "engine/read/exact_seek.h"
#include "engine/threads/raiser_scope.h"
#include "ffhelpers/codec_options.h"
#include "ffhelpers/error_text.h"
#include "info/ff_decoder.h"
#include "logging/logger.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr const char* kScanAllPmts = "scan_all_pmts";
constexpr const char* kReadingCanceled = "connecting/reading canceled";

bool NameIs(const AVInputFormat* format, const char* name) {
  return format && format->name && std::strcmp(format->name, name) == 0;
}

bool StartsWith(const char* text, const char* prefix) {
  return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// Frees what FindStreamInfoOptions returned for `count` streams.
void FreeStreamOptions(AVDictionary** options, unsigned count) {
  if (!options) return;
  for (unsigned i = 0; i < count; ++i) slot::av_dict_free(&options[i]);
  slot::av_freep(&options);
}

bool IsRealtime(const AVFormatContext* ic) {
  const AVInputFormat* format = ic->iformat;
  return NameIs(format, "rtp") || NameIs(format, "rtsp") || NameIs(format, "sdp") ||
         (ic->pb && (StartsWith(ic->url, "rtp:") || StartsWith(ic->url, "udp:")));
}

}  // namespace

int TInputOpener::OpenInput(TVideoState* is) {
  // The run closes an input it never handed to the video state before the
  // open phase ends.
  const int result = TOpenPhase(player_, *this, *is).Run();
  if (is->OpenPlan.PhaseInOpener()) FinishOpenPhase(is, result, false);
  return result;
}

TInputOpener::TOpenPhase::TOpenPhase(TFFBasePlayer& player, TInputOpener& opener, TVideoState& is)
    : player_(player),
      opener_(opener),
      is_(is),
      file_name_(LoadFileName(is.FileName, kFileNameUnits)) {}

TInputOpener::TOpenPhase::~TOpenPhase() {
  if (ic_ && is_.Read.FormatContext.load(kRelaxed) != ic_) CloseFormatInput(&ic_);
}

int TInputOpener::TOpenPhase::Run() {
  for (auto* index : {&is_.Streams.VideoStreamIndex, &is_.Streams.AudioStreamIndex,
                      &is_.Streams.SubtitleStreamIndex, &is_.Streams.LastVideoStreamIndex,
                      &is_.Streams.LastAudioStreamIndex, &is_.Streams.LastSubtitleStreamIndex})
    index->store(-1, kRelaxed);
  is_.Read.Eof.store(false, kRelaxed);

  if (const int result = Probe(); result < 0) return result;
  ReadInputTraits();
  ApplyStartTime();
  slot::av_dump_format(ic_, 0, file_name_.c_str(), 0);
  if (const int result = OpenComponents(ChooseStreams()); result < 0) return result;
  return ReportOpened();
}

int TInputOpener::TOpenPhase::Fail(const std::string& text) {
  opener_.host_.LogError(text, true);
  return -1;
}

int TInputOpener::TOpenPhase::FailCanceled() { return Fail(file_name_ + ": " + kReadingCanceled); }

bool TInputOpener::TOpenPhase::Canceled() const { return is_.Control.AbortRequest.load(kRelaxed); }

// ---- Probe

int TInputOpener::TOpenPhase::Probe() {
  if (const int result = AllocateContext(); result < 0) return result;
  if (const int result = OpenInputFile(); result < 0) return result;
  if (Canceled()) return FailCanceled();
  // The data stopped while the header was read: whatever the library made
  // of what came, the input is stalled.
  if (opener_.TimedOut()) return Fail(opener_.LibraryFailureText(file_name_, AVERROR_EXIT));
  opener_.host_.NoteStartupStep(ssInputOpened);
  TakeBackFormatOptions();
  StoreContext();
  RaiseBeforeFindStreamInfo();
  if (const int result = FindStreamInfo(); result < 0) return result;
  opener_.host_.NoteStartupStep(ssStreamsProbed);
  return 0;
}

int TInputOpener::TOpenPhase::AllocateContext() {
  ic_ = slot::avformat_alloc_context();
  if (!ic_) {
    GetLogger()->Log(&player_, llFatal, "Could not allocate context.");
    return AVERROR(ENOMEM);
  }
  ic_->interrupt_callback.callback = &TInputOpener::DecodeInterrupt;
  ic_->interrupt_callback.opaque = &opener_;
  // Transport streams: every program's table, unless the options say.
  AVDictionary*& formatOpts = opener_.host_.Options().FormatOpts;
  if (!slot::av_dict_get(formatOpts, kScanAllPmts, nullptr, AV_DICT_MATCH_CASE)) {
    slot::av_dict_set(&formatOpts, kScanAllPmts, "1", AV_DICT_DONT_OVERWRITE);
    scan_all_pmts_added_ = true;
  }
  return 0;
}

int TInputOpener::TOpenPhase::OpenInputFile() {
  // A "memory:" URL reads through the registered memory-protocol callbacks.
  // The connection is owned here until the format context has taken its I/O
  // context; from then on CloseFormatInput frees it with the context.
  std::unique_ptr<TMemoryInput> memoryInput;
  if (IsMemoryURL(file_name_) && CurrentMemoryProtocolCallbacks().Registered()) {
    opener_.StartIOTimer();
    const int result = OpenMemoryInput(file_name_, &ic_->interrupt_callback, memoryInput);
    if (result < 0) {
      if (Canceled()) return FailCanceled();
      return Fail(opener_.LibraryFailureText(file_name_, result));
    }
    ic_->pb = memoryInput->IOContext();
  }
  opener_.StartIOTimer();
  const int result = slot::avformat_open_input(&ic_, file_name_.c_str(), is_.InputFormat,
                                               &opener_.host_.Options().FormatOpts);
  if (result < 0) {
    // avformat_open_input has freed the context (but not a memory input's
    // I/O context, which goes with memoryInput).
    ic_ = nullptr;
    if (Canceled()) return FailCanceled();
    return Fail(opener_.LibraryFailureText(file_name_, result));
  }
  memoryInput.release();  // owned by ic_ now
  return 0;
}

void TInputOpener::TOpenPhase::TakeBackFormatOptions() {
  AVDictionary*& formatOpts = opener_.host_.Options().FormatOpts;
  if (scan_all_pmts_added_)
    slot::av_dict_set(&formatOpts, kScanAllPmts, nullptr, AV_DICT_MATCH_CASE);
  for (const AVDictionaryEntry* entry = nullptr;
       (entry = slot::av_dict_get(formatOpts, "", entry, AV_DICT_IGNORE_SUFFIX));)
    GetLogger()->LogFmt(&player_, llError, "Option %s not found, ignored.", entry->key);
}

void TInputOpener::TOpenPhase::StoreContext() {
  is_.Read.FormatContext.store(ic_, kRelaxed);
  if (player_.GenPTS()) ic_->flags |= AVFMT_FLAG_GENPTS;
  slot::av_format_inject_global_side_data(ic_);
}

void TInputOpener::TOpenPhase::RaiseBeforeFindStreamInfo() {
  if (!player_.OnBeforeFindStreamInfo.Assigned()) return;
  // A handler's exception must not end the opening thread.
  try {
    // Marked as inside the open: an Open from the handler is refused.
    AVFormatContext* ic = ic_;
    opener_.host_.TriggerEvent([this, ic] {
      TRaiserScope scope(&opener_);
      opener_.host_.FireBeforeFindStreamInfo(ic);
    });
  } catch (const TOpenAbandoned&) {
    throw;
  } catch (...) {
    LogCurrentException(&player_, llError, "Error occurs OnBeforeFindStreamInfo: ");
  }
  // The handler destroyed the player: the open ends here.
  if (opener_.host_.PlayerGone()) throw TOpenAbandoned{};
}

int TInputOpener::TOpenPhase::FindStreamInfo() {
  if (!player_.FindStreamInfo()) return 0;
  opener_.StartIOTimer();
  AVDictionary** streamOptions = nullptr;
  const unsigned optionCount = ic_->nb_streams;
  try {
    streamOptions = FindStreamInfoOptions(ic_, opener_.host_.Options().CodecOpts);
  } catch (const std::exception& error) {
    return Fail(error.what());
  }
  if (Canceled()) {
    FreeStreamOptions(streamOptions, optionCount);
    return FailCanceled();
  }
  opener_.StartIOTimer();
  const int result = slot::avformat_find_stream_info(ic_, streamOptions);
  FreeStreamOptions(streamOptions, optionCount);
  if (Canceled()) return FailCanceled();
  if (result < 0 || opener_.TimedOut()) {
    // A probe the time-out ended says so (also when the library settled
    // for what it had: the data has stopped).
    const char* reason = opener_.interrupt_reason_.load(kRelaxed);
    return Fail(file_name_ + ": " + (reason ? reason : "could not find codec parameters"));
  }
  return 0;
}

// ---- What the input is

void TInputOpener::TOpenPhase::ReadInputTraits() {
  if (ic_->pb) {
    ic_->pb->eof_reached = 0;
    ic_->pb->error = 0;
  }
  const AVInputFormat* format = ic_->iformat;
  const bool discontinuous = format && (format->flags & AVFMT_TS_DISCONT);
  if (player_.SeekByBytes() < 0)
    player_.SetSeekByBytes(discontinuous && !NameIs(format, "ogg") ? 1 : 0);
  is_.Read.MaxFrameDuration.store(discontinuous ? 10.0 : 3600.0, kRelaxed);
  is_.Read.ImageSequence.store(NameIs(format, "image2"), kRelaxed);
  is_.Read.CaptureDevice.store(
      NameIs(format, "vfwcap") || NameIs(format, "vfwcapture") || NameIs(format, "dshow"),
      kRelaxed);
  is_.Read.MediaStartTime.store(ic_->start_time != AV_NOPTS_VALUE ? ic_->start_time : 0, kRelaxed);
  is_.Read.MediaDuration.store(ic_->duration != AV_NOPTS_VALUE ? ic_->duration : -1, kRelaxed);
  is_.Read.Realtime.store(IsRealtime(ic_), kRelaxed);
}

void TInputOpener::TOpenPhase::ApplyStartTime() {
  const int64_t startTime = player_.StartTime();
  if (startTime == AV_NOPTS_VALUE) return;
  int64_t timestamp = startTime;
  if (ic_->start_time != AV_NOPTS_VALUE) timestamp += ic_->start_time;
  is_.Read.StartedMidway.store(true, kRelaxed);
  opener_.StartIOTimer();
  // An exact start decodes from a keyframe not after the start time.
  const bool exact = player_.ExactStartTime();
  if (slot::avformat_seek_file(ic_, -1, INT64_MIN, timestamp, exact ? timestamp : INT64_MAX,
                               exact ? AVSEEK_FLAG_BACKWARD : 0) < 0) {
    GetLogger()->LogFmt(&player_, llWarning, "%s: could not seek to position %0.3f",
                        file_name_.c_str(), static_cast<double>(timestamp) / 1000000.0);
  } else if (exact) {
    if (const std::string why = ExactSeekRefusal(ic_, 0); why.empty())
      exact_start_ = timestamp;
    else
      GetLogger()->LogFmt(&player_, llWarning,
                          "%s: no exact start (%s); starting at the keyframe instead",
                          file_name_.c_str(), why.c_str());
  }
}

// ---- Streams

TStreamChoice TInputOpener::TOpenPhase::ChooseStreams() {
  TStreamChoiceSettings settings;
  for (int type = 0; type < kStreamSpecifierCount; ++type)
    settings.Specifiers[type] = player_.StreamSpecifiers(static_cast<AVMediaType>(type));
  settings.DisableVideo = player_.DisableVideo();
  settings.DisableAudio = player_.DisableAudio();
  settings.DisableSubtitle = player_.DisableSubtitle();
  const TStreamChoice choice = ::ChooseStreams(ic_, settings, &player_);
  is_.Display.ShowMode.store(player_.ShowMode(), kRelaxed);
  if (choice.Video >= 0) {
    AVStream* stream = ic_->streams[choice.Video];
    if (stream->codecpar->width)
      opener_.host_.SetDefaultWindowSize(stream->codecpar->width, stream->codecpar->height,
                                             GuessSampleAspectRatio(stream, nullptr));
  }
  return choice;
}

int TInputOpener::TOpenPhase::OpenComponents(const TStreamChoice& choice) {
  is_.AudioOut.HeldForPicture.store(choice.Audio >= 0 && choice.Video >= 0, kRelaxed);
  TOpenHost& host = opener_.host_;
  const int audioResult = choice.Audio >= 0 ? OpenStreamComponent(host, &is_, choice.Audio) : -1;
  const int videoResult = choice.Video >= 0 ? OpenStreamComponent(host, &is_, choice.Video) : -1;
  if (videoResult < 0) is_.AudioOut.HeldForPicture.store(false, kRelaxed);
  if (is_.Display.ShowMode.load(kRelaxed) == smDefault)
    is_.Display.ShowMode.store(static_cast<TShowMode>(opener_.host_.DefaultShowMode(
                                   videoResult >= 0, audioResult >= 0)),
                               kRelaxed);
  if (choice.Subtitle >= 0) OpenStreamComponent(opener_.host_, &is_, choice.Subtitle);
  // The decoders have started their queues; nothing is read yet.
  if (exact_start_ != INT64_MIN) ArmExactSeek(is_, exact_start_);

  if (is_.Streams.VideoStreamIndex.load(kRelaxed) < 0 &&
      is_.Streams.AudioStreamIndex.load(kRelaxed) < 0) {
    const std::string text =
        NoStreamMessage(player_.DisableAudio(), player_.DisableVideo(), player_.DisableDisplay(),
                        file_name_, HasAudioOrVideoStream(ic_));
    opener_.host_.SetLastErrorMessage(text);
    GetLogger()->Log(&player_, llFatal, text);
    return -1;
  }
  // Cancelled while the streams were opened: nobody wants this playback.
  if (Canceled()) return FailCanceled();
  return 0;
}

// ---- Report

int TInputOpener::TOpenPhase::ReportOpened() {
  if (player_.InfiniteBuffer() < 0 && is_.Read.Realtime.load(kRelaxed))
    player_.SetInfiniteBuffer(1);
  opener_.host_.SignalVideoFrame();
  opener_.host_.NoteStartupStep(ssDecodersOpened);
  // The open succeeded: an earlier failure's text (a cancelled open's, for
  // one) no longer describes the player. Before the reading starts, whose
  // errors are this playback's.
  opener_.host_.SetLastErrorMessage("");
  // Release: a waiting opener that sees the success also sees everything the
  // open phase set up (streams, decoders).
  is_.OpenState.store(TOpenState::kSucceeded, std::memory_order_release);
  if (!is_.OpenPlan.Waited()) {
    opener_.host_.SetCurrentVideoState(&is_);
    opener_.host_.StartPlayback();
  }
  return 0;
}
