// The open phase of a playback (OpenInput), its end (FinishOpenPhase), the
// interrupt callback, the I/O timer and the opening reference.

#include "engine/open/input_opener.h"
#include "engine/threads/raiser_scope.h"

#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"
#include "engine/open/file_name_field.h"
#include "engine/open/memory_io_context.h"
#include "engine/open/sample_aspect_guess.h"
#include "engine/open/stream_choice.h"
#include "engine/open/stream_component.h"
#include "engine/open/video_state.h"
#include "engine/player/ff_base_player.h"
#include "engine/player/handler_error.h"
#include "engine/player/player_internals.h"
#include "engine/read/exact_seek.h"
#include "engine/threads/worker_threads.h"
#include "ffhelpers/codec_options.h"
#include "ffhelpers/error_text.h"
#include "info/ff_decoder.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
constexpr const char* kScanAllPmts = "scan_all_pmts";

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

constexpr const char* kReadingCanceled = "connecting/reading canceled";
constexpr const char* kReadingBroken = "connecting/reading broken";
constexpr const char* kReadingTimeout = "connecting/reading timeout";

}  // namespace

void TInputOpener::StartIOTimer() {
  interrupt_reason_.store(nullptr, kRelaxed);
  io_timer_start_.store(slot::av_gettime_relative(), kRelaxed);
}

std::string TInputOpener::LibraryFailureText(const std::string& prefix, int code) const {
  if (const char* reason = interrupt_reason_.load(kRelaxed)) return prefix + ": " + reason;
  return ErrorText(prefix, code);
}

bool TInputOpener::TimedOut() const { return interrupt_reason_.load(kRelaxed) == kReadingTimeout; }

void TInputOpener::PublishOpening(TVideoState* is) {
  TLockGuard guard(opening_lock_);
  opening_video_state_.store(is, std::memory_order_release);
}

void TInputOpener::ForgetOpening(TVideoState* is) {
  TLockGuard guard(opening_lock_);
  TVideoState* expected = is;
  opening_video_state_.compare_exchange_strong(expected, nullptr, std::memory_order_acq_rel);
}

int TInputOpener::DecodeInterrupt(void* opaque) {
  auto* opener = static_cast<TInputOpener*>(opaque);
  TFFBasePlayer* player = &opener->player_;
  const auto interrupt = [opener, player](const char* reason) {
    // Logged once per interrupted call (the library asks again while it
    // unwinds).
    if (opener->interrupt_reason_.exchange(reason, kRelaxed) != reason)
      GetLogger()->Log(player, llInfo, reason);
    return 1;
  };
  const int64_t start = opener->io_timer_start_.load(kRelaxed);
  // A stop during the open cancels the timer and then aborts the opening
  // video state; the cancel names the cause, whichever the callback sees.
  if (start == 0) return interrupt(kReadingCanceled);
  // After the open phase the input being read belongs to the current video
  // state, whose abort (the close) must end a blocking read as well.
  TVideoState* opening = opener->OpeningVideoState();
  TVideoState* current = Internals(player).CurrentVideoState();
  if ((opening && opening->AbortRequest.load(kRelaxed)) ||
      (current && current->AbortRequest.load(kRelaxed)))
    return interrupt(kReadingBroken);
  const int64_t timeoutMs = player->Timeout();
  if (start == INT64_MAX || timeoutMs <= 0) return 0;
  if (slot::av_gettime_relative() - start < timeoutMs * 1000) return 0;
  return interrupt(kReadingTimeout);
}

int TInputOpener::OpenInput(TVideoState* is) {
  TFFBasePlayer& player = player_;
  TPlayerInternals internals(player);
  const std::string fileName = LoadFileName(is->FileName, kFileNameUnits);
  const bool inCaller = is->OpenedInCaller.load(kRelaxed) != 0;
  AVFormatContext* ic = nullptr;  // owned here until stored in the video state
  bool scanAllPmtsAdded = false;
  int result = 0;

  // Every failure below ends up here: the input is closed when it was never
  // handed to the video state, the failure was logged already.
  const auto fail = [&](int code) {
    if (ic && is->FormatContext.load(kRelaxed) != ic) CloseFormatInput(&ic);
    if (inCaller) FinishOpenPhase(is, code, false);
    return code;
  };
  // An open ended by Stop, a new open or the destructor.
  const auto failCanceled = [&] {
    internals.LogError(fileName + ": " + kReadingCanceled, true);
    return fail(-1);
  };

  is->VideoStreamIndex.store(-1, kRelaxed);
  is->AudioStreamIndex.store(-1, kRelaxed);
  is->SubtitleStreamIndex.store(-1, kRelaxed);
  is->LastVideoStreamIndex.store(-1, kRelaxed);
  is->LastAudioStreamIndex.store(-1, kRelaxed);
  is->LastSubtitleStreamIndex.store(-1, kRelaxed);
  is->Eof.store(0, kRelaxed);

  ic = slot::avformat_alloc_context();
  if (!ic) {
    GetLogger()->Log(&player, llFatal, "Could not allocate context.");
    return fail(AVERROR(ENOMEM));
  }
  ic->interrupt_callback.callback = &TInputOpener::DecodeInterrupt;
  ic->interrupt_callback.opaque = this;

  AVDictionary*& formatOpts = internals.Options().FormatOpts;
  if (!slot::av_dict_get(formatOpts, kScanAllPmts, nullptr, AV_DICT_MATCH_CASE)) {
    slot::av_dict_set(&formatOpts, kScanAllPmts, "1", AV_DICT_DONT_OVERWRITE);
    scanAllPmtsAdded = true;
  }

  // A "memory:" URL reads through the registered memory-protocol callbacks.
  // The connection is owned here until the format context has taken its I/O
  // context; from then on CloseFormatInput frees it with the context.
  std::unique_ptr<TMemoryInput> memoryInput;
  if (IsMemoryURL(fileName) && CurrentMemoryProtocolCallbacks().Registered()) {
    StartIOTimer();
    result = OpenMemoryInput(fileName, &ic->interrupt_callback, memoryInput);
    if (result < 0) {
      if (is->AbortRequest.load(kRelaxed)) return failCanceled();
      internals.LogError(LibraryFailureText(fileName, result), true);
      return fail(-1);
    }
    ic->pb = memoryInput->IOContext();
  }

  StartIOTimer();
  result = slot::avformat_open_input(&ic, fileName.c_str(), is->InputFormat, &formatOpts);
  if (result < 0) {
    // avformat_open_input has freed the context (but not a memory input's
    // I/O context, which goes with memoryInput).
    ic = nullptr;
    if (is->AbortRequest.load(kRelaxed)) return failCanceled();
    internals.LogError(LibraryFailureText(fileName, result), true);
    return fail(-1);
  }
  memoryInput.release();  // owned by ic now
  if (is->AbortRequest.load(kRelaxed)) return failCanceled();
  // The data stopped while the header was read: whatever the library made
  // of what came, the input is stalled.
  if (TimedOut()) {
    internals.LogError(LibraryFailureText(fileName, AVERROR_EXIT), true);
    return fail(-1);
  }
  player.NoteStartupStep(ssInputOpened);

  if (scanAllPmtsAdded) slot::av_dict_set(&formatOpts, kScanAllPmts, nullptr, AV_DICT_MATCH_CASE);
  for (const AVDictionaryEntry* entry = nullptr;
       (entry = slot::av_dict_get(formatOpts, "", entry, AV_DICT_IGNORE_SUFFIX));)
    GetLogger()->LogFmt(&player, llError, "Option %s not found, ignored.", entry->key);

  is->FormatContext.store(ic, kRelaxed);
  if (player.GenPTS()) ic->flags |= AVFMT_FLAG_GENPTS;
  slot::av_format_inject_global_side_data(ic);

  if (player.OnBeforeFindStreamInfo.Assigned()) {
    // A handler's exception must not end the opening thread.
    try {
      // Marked as inside the open: an Open from the handler is refused.
      player.TriggerEvent([this, &player, ic] {
        TRaiserScope scope(this);
        player.FireBeforeFindStreamInfo(ic);
      });
    } catch (...) {
      LogCurrentException(&player, llError, "Error occurs OnBeforeFindStreamInfo: ");
    }
  }

  if (player.FindStreamInfo()) {
    StartIOTimer();
    AVDictionary** streamOptions = nullptr;
    const unsigned optionCount = ic->nb_streams;
    try {
      streamOptions = FindStreamInfoOptions(ic, internals.Options().CodecOpts);
    } catch (const std::exception& error) {
      internals.LogError(error.what(), true);
      return fail(-1);
    }
    if (is->AbortRequest.load(kRelaxed)) {
      FreeStreamOptions(streamOptions, optionCount);
      return failCanceled();
    }
    StartIOTimer();
    result = slot::avformat_find_stream_info(ic, streamOptions);
    FreeStreamOptions(streamOptions, optionCount);
    if (is->AbortRequest.load(kRelaxed)) return failCanceled();
    if (result < 0 || TimedOut()) {
      // A probe the time-out ended says so (also when the library settled
      // for what it had: the data has stopped).
      const char* reason = interrupt_reason_.load(kRelaxed);
      internals.LogError(
          fileName + ": " + (reason ? reason : "could not find codec parameters"), true);
      return fail(-1);
    }
  }

  player.NoteStartupStep(ssStreamsProbed);
  if (ic->pb) {
    ic->pb->eof_reached = 0;
    ic->pb->error = 0;
  }
  const AVInputFormat* format = ic->iformat;
  const bool discontinuous = format && (format->flags & AVFMT_TS_DISCONT);
  if (player.SeekByBytes() < 0)
    player.SetSeekByBytes(discontinuous && !NameIs(format, "ogg") ? 1 : 0);
  is->MaxFrameDuration.store(discontinuous ? 10.0 : 3600.0, kRelaxed);
  is->ImageSequence.store(NameIs(format, "image2") ? 1 : 0, kRelaxed);
  is->CaptureDevice.store(
      NameIs(format, "vfwcap") || NameIs(format, "vfwcapture") || NameIs(format, "dshow") ? 1 : 0,
      kRelaxed);
  is->MediaStartTime.store(ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0, kRelaxed);
  is->MediaDuration.store(ic->duration != AV_NOPTS_VALUE ? ic->duration : -1, kRelaxed);

  // Where an exact start decodes up to (INT64_MIN: a keyframe start).
  int64_t exactStart = INT64_MIN;
  if (const int64_t startTime = player.StartTime(); startTime != AV_NOPTS_VALUE) {
    int64_t timestamp = startTime;
    if (ic->start_time != AV_NOPTS_VALUE) timestamp += ic->start_time;
    is->StartedMidway.store(1, kRelaxed);
    StartIOTimer();
    // An exact start decodes from a keyframe not after the start time.
    const bool exact = player.ExactStartTime();
    if (slot::avformat_seek_file(ic, -1, INT64_MIN, timestamp, exact ? timestamp : INT64_MAX,
                                 exact ? AVSEEK_FLAG_BACKWARD : 0) < 0) {
      GetLogger()->LogFmt(&player, llWarning, "%s: could not seek to position %0.3f",
                          fileName.c_str(), static_cast<double>(timestamp) / 1000000.0);
    } else if (exact) {
      if (const std::string why = ExactSeekRefusal(ic, 0); why.empty())
        exactStart = timestamp;
      else
        GetLogger()->LogFmt(&player, llWarning,
                            "%s: no exact start (%s); starting at the keyframe instead",
                            fileName.c_str(), why.c_str());
    }
  }

  is->Realtime.store(NameIs(format, "rtp") || NameIs(format, "rtsp") || NameIs(format, "sdp") ||
                             (ic->pb && (StartsWith(ic->url, "rtp:") || StartsWith(ic->url, "udp:")))
                         ? 1
                         : 0,
                     kRelaxed);

  slot::av_dump_format(ic, 0, fileName.c_str(), 0);

  TStreamChoiceSettings settings;
  for (int type = 0; type < kStreamSpecifierCount; ++type)
    settings.Specifiers[type] = player.StreamSpecifiers(static_cast<AVMediaType>(type));
  settings.DisableVideo = player.DisableVideo();
  settings.DisableAudio = player.DisableAudio();
  settings.DisableSubtitle = player.DisableSubtitle();
  const TStreamChoice choice = ChooseStreams(ic, settings, &player);
  is->ShowMode.store(player.ShowMode(), kRelaxed);

  if (choice.Video >= 0) {
    AVStream* stream = ic->streams[choice.Video];
    if (stream->codecpar->width)
      player.SetDefaultWindowSize(stream->codecpar->width, stream->codecpar->height,
                           GuessSampleAspectRatio(stream, nullptr));
  }

  is->AudioHeldForPicture.store(choice.Audio >= 0 && choice.Video >= 0, kRelaxed);
  const int audioResult = choice.Audio >= 0 ? OpenStreamComponent(player, is, choice.Audio) : -1;
  const int videoResult = choice.Video >= 0 ? OpenStreamComponent(player, is, choice.Video) : -1;
  if (videoResult < 0) is->AudioHeldForPicture.store(false, kRelaxed);
  if (is->ShowMode.load(kRelaxed) == smDefault)
    is->ShowMode.store(player.DefaultShowMode(videoResult >= 0, audioResult >= 0), kRelaxed);
  if (choice.Subtitle >= 0) OpenStreamComponent(player, is, choice.Subtitle);
  // The decoders have started their queues; nothing is read yet.
  if (exactStart != INT64_MIN) ArmExactSeek(*is, exactStart);

  if (is->VideoStreamIndex.load(kRelaxed) < 0 && is->AudioStreamIndex.load(kRelaxed) < 0) {
    const std::string text =
        NoStreamMessage(player.DisableAudio(), player.DisableVideo(), player.DisableDisplay(),
                        fileName, HasAudioOrVideoStream(ic));
    {
      TLockGuard guard(player.settings_lock_);
      player.last_error_message_ = text;
    }
    GetLogger()->Log(&player, llFatal, text);
    return fail(-1);
  }

  // Cancelled while the streams were opened: nobody wants this playback.
  if (is->AbortRequest.load(kRelaxed)) return failCanceled();
  if (player.InfiniteBuffer() < 0 && is->Realtime.load(kRelaxed)) player.SetInfiniteBuffer(1);
  player.video_frame_.SetEvent();
  player.NoteStartupStep(ssDecodersOpened);
  // The open succeeded: an earlier failure's text (a cancelled open's, for
  // one) no longer describes the player. Before the reading starts, whose
  // errors are this playback's.
  player.SetLastErrorMessage("");
  // Release: a waiting opener that sees the success also sees everything the
  // open phase set up (streams, decoders).
  is->OpenState.store(kOpenSucceeded, std::memory_order_release);
  if (!is->WaitForOpen.load(kRelaxed)) {
    player.SetCurrentVideoState(is);
    player.StartPlayback();
  }
  if (inCaller) FinishOpenPhase(is, 0, false);
  return 0;
}

void TInputOpener::FinishOpenPhase(TVideoState* is, int result, bool readingEnded) {
  const bool opened = is->OpenState.load(kRelaxed) == kOpenSucceeded;
  if (!opened) is->OpenState.store(kOpenFailed, std::memory_order_release);
  StopIOTimer();
  // The callback stays while packets are still read from the input.
  AVFormatContext* ic = is->FormatContext.load(kRelaxed);
  if (ic && (readingEnded || !opened)) {
    ic->interrupt_callback.callback = nullptr;
    ic->interrupt_callback.opaque = nullptr;
  }
  // Under the opening lock, which also orders the opener's store of the read
  // thread's handle before the fail thread started below, which joins
  // through it.
  ForgetOpening(is);
  // The media information never describes an input that failed to open
  // (CloseVideoState detaches it from an input that did). The player's
  // libraries are loaded here, so the detach cannot throw.
  if (!opened) player_.MediaInfo().AttachFormatContext(nullptr);
  if (result != 0) {
    player_.RequestClose(is);
    slot::av_usleep(10000);
  }
  // A waiting opener frees the video state as soon as it sees the hand-off:
  // nothing of it is read after the exchange.
  const bool waitForOpen = is->WaitForOpen.load(kRelaxed) != 0;
  int failed = kOpenFailed;
  if (is->OpenState.compare_exchange_strong(failed, kOpenFailureHandedOff,
                                            std::memory_order_acq_rel))
    player_.Workers().StartFailThread(is, waitForOpen);
}
