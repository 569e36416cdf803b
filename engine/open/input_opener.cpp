// The end of the open phase (FinishOpenPhase), the interrupt callback, the
// I/O timer and the opening reference. The open phase itself is
// open_phase.cpp.

#include "engine/open/input_opener.h"

#include <string>

#include "binding/av_util_slots.h"
#include "engine/open/video_state.h"
#include "ffhelpers/error_text.h"
#include "info/ff_decoder.h"
#include "logging/logger.h"
#include "platform/locks.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;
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
  TVideoState* current = opener->host_.CurrentVideoState();
  if ((opening && opening->Control.AbortRequest.load(kRelaxed)) ||
      (current && current->Control.AbortRequest.load(kRelaxed)))
    return interrupt(kReadingBroken);
  const int64_t timeoutMs = player->Timeout();
  if (start == INT64_MAX || timeoutMs <= 0) return 0;
  if (slot::av_gettime_relative() - start < timeoutMs * 1000) return 0;
  return interrupt(kReadingTimeout);
}

void TInputOpener::FinishOpenPhase(TVideoState* is, int result, bool readingEnded) {
  const bool opened = is->OpenState.load(kRelaxed) == TOpenState::kSucceeded;
  if (!opened) is->OpenState.store(TOpenState::kFailed, std::memory_order_release);
  StopIOTimer();
  // The callback stays while packets are still read from the input.
  AVFormatContext* ic = is->Read.FormatContext.load(kRelaxed);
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
    host_.RequestClose(is);
    slot::av_usleep(10000);
  }
  HandOffFailure(is);
}

void TInputOpener::HandOffFailure(TVideoState* is) {
  // A waiting opener frees the video state as soon as it sees the hand-off:
  // nothing of it is read after the exchange.
  const TOpenOutcomeTaker taker = is->OpenPlan.Taker;
  TOpenState failed = TOpenState::kFailed;
  if (is->OpenState.compare_exchange_strong(failed, TOpenState::kFailureHandedOff,
                                            std::memory_order_acq_rel))
    host_.StartFailThread(is, taker);
}
