#include "engine/player/stage_hosts.h"

#include "engine/decode/audio_decoder_thread.h"
#include "engine/decode/subtitle_decoder_thread.h"
#include "engine/decode/video_decoder_thread.h"
#include "engine/filters/filter_commands.h"
#include "engine/open/input_opener.h"
#include "engine/open/open_abandoned.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/read/read_seek.h"
#include "engine/read/read_thread.h"

TSeekSignals TPlayerStageHosts::SeekSignals() const {
  TPlayerEngine& engine = EngineOf(player_);
  return TSeekSignals{engine.SeekDoneSignal(), engine.VideoFrameSignal(),
                      engine.Seeking()};
}

// ---- Shared by the interfaces ----

const TFFBaseComponent* TPlayerStageHosts::LogSender() const { return &player_; }
void TPlayerStageHosts::LogError(const std::string& text, bool remember) {
  EngineOf(player_).LogError(text, remember);
}
bool TPlayerStageHosts::IsCurrentPlayback(const TVideoState* is) const {
  return EngineOf(player_).CurrentVideoState() == is;
}
void TPlayerStageHosts::PostPlayState(TPlayState state) { EngineOf(player_).PostPlayState(state); }

// ---- TReadHost ----

int32_t TPlayerStageHosts::InfiniteBuffer() const { return player_.InfiniteBuffer(); }
bool TPlayerStageHosts::StopOnReadError() const { return player_.StopOnReadError(); }
bool TPlayerStageHosts::EOFAsEnd() const { return player_.EOFAsEnd(); }
bool TPlayerStageHosts::ErrorAsEnd() const { return player_.ErrorAsEnd(); }
TEndAction TPlayerStageHosts::EndAction() const { return player_.EndAction(); }
int TPlayerStageHosts::OpenInput(TVideoState* is) {
  return EngineOf(player_).Opener().OpenInput(is);
}
void TPlayerStageHosts::FinishOpenPhase(TVideoState* is, int result) {
  EngineOf(player_).Opener().FinishOpenPhase(is, result, true);
}
void TPlayerStageHosts::StartIOTimer() { EngineOf(player_).Opener().StartIOTimer(); }
void TPlayerStageHosts::StopIOTimer() { EngineOf(player_).Opener().StopIOTimer(); }
bool TPlayerStageHosts::IOTimedOut() const { return EngineOf(player_).Opener().TimedOut(); }
std::string TPlayerStageHosts::LibraryFailureText(const std::string& prefix, int code) const {
  return EngineOf(player_).LibraryFailureText(prefix, code);
}
void TPlayerStageHosts::DoEndAction() { EngineOf(player_).DoEndAction(); }

// ---- TDecoderHost ----

int32_t TPlayerStageHosts::DecoderReorderPTS() const { return player_.DecoderReorderPTS(); }
int32_t TPlayerStageHosts::FrameDrop() const { return player_.FrameDrop(); }
bool TPlayerStageHosts::DisableVideoFilter() const { return player_.DisableVideoFilter(); }
std::string TPlayerStageHosts::VideoFilters() const { return player_.VideoFilters(); }
bool TPlayerStageHosts::DisableAudioFilter() const { return player_.DisableAudioFilter(); }
std::string TPlayerStageHosts::AudioFilters() const { return player_.AudioFilters(); }
bool TPlayerStageHosts::ReconfigureFiltersOnSeek() const {
  return player_.ReconfigureFiltersOnSeek();
}
void TPlayerStageHosts::UpdatePosition() { EngineOf(player_).UpdatePosition(); }
AVPixelFormat TPlayerStageHosts::OutputPixelFormat() const {
  return EngineOf(player_).OutputPixelFormat();
}
bool TPlayerStageHosts::VideoFiltersChanged() const {
  return EngineOf(player_).VideoFiltersChanged();
}
void TPlayerStageHosts::ClearVideoFiltersChanged() {
  EngineOf(player_).SetVideoFiltersChanged(false);
}
void TPlayerStageHosts::RequestClose(TVideoState* is) { EngineOf(player_).RequestClose(is); }
int TPlayerStageHosts::QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                                    int64_t pos, int serial) {
  return EngineOf(player_).Output().QueuePicture(is, frame, pts, duration, pos, serial);
}
void TPlayerStageHosts::NoteStartupStep(TStartupStep step) {
  EngineOf(player_).NoteStartupStep(step);
}
void TPlayerStageHosts::DecodeSubtitles(TVideoState* is) { EngineOf(player_).Output().DecodeSubtitles(is); }

// ---- TFilterHost ----

static_assert(kFilterOutputFormatLimit == kOutputPixelFormatCount,
              "the filter graph reads the whole output format list");

const AVDictionary* TPlayerStageHosts::ScalerOptions() const {
  return EngineOf(player_).Options().SwsDict;
}
const AVDictionary* TPlayerStageHosts::ResamplerOptions() const {
  return EngineOf(player_).Options().SwrOpts;
}
const AVPixelFormat* TPlayerStageHosts::OutputPixelFormats() const {
  return EngineOf(player_).OutputPixelFormats();
}
bool TPlayerStageHosts::AutoRotate() const { return player_.AutoRotate(); }
bool TPlayerStageHosts::VerticalFlip() const { return player_.VerticalFlip(); }

// ---- The stages' thread bodies ----

int PlayerReadThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  // Left as the thread's last step: when a handler of the open destroyed the
  // player, the last frame frees the video state and the engine.
  TPlayerEngine::TOpenFrame frame(EngineOf(*is->Owner));
  TPlayerStageHosts hosts(*is->Owner);
  try {
    return ReadThread(hosts, hosts.SeekSignals(), is);
  } catch (const TOpenAbandoned&) {
    // The player went inside the open's handler; nothing of it is touched.
    return 0;
  }
}

int PlayerVideoDecoderThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerStageHosts hosts(*is->Owner);
  return VideoThread(hosts, hosts, hosts.SeekSignals(), is);
}

int PlayerAudioDecoderThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerStageHosts hosts(*is->Owner);
  return AudioThread(hosts, hosts, is);
}

int PlayerSubtitleDecoderThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerStageHosts hosts(*is->Owner);
  return SubtitleThread(hosts, is);
}

// ---- The player's entries into the stages ----

void RequestSeek(TFFBasePlayer& player, TVideoState* is, int seekFlags, bool wait,
                 int64_t relative, int64_t target) {
  TPlayerStageHosts hosts(player);
  RequestSeek(hosts, hosts.SeekSignals(), is, seekFlags, wait, relative, target);
}

int DecodeSubtitleStep(TVideoState* is, AVSubtitle* subtitle) {
  TPlayerStageHosts hosts(*is->Owner);
  return DecodeSubtitle(hosts, is, subtitle);
}

bool SendVideoGraphCommand(TFFBasePlayer& player, const std::string& target,
                           const std::string& command, const std::string& arg, int flags) {
  TPlayerStageHosts hosts(player);
  return SendVideoGraphCommand(hosts, EngineOf(player).CurrentVideoState(), target, command, arg,
                               flags);
}
