#include "engine/player/stage_hosts.h"

#include "engine/decode/audio_decoder_thread.h"
#include "engine/decode/subtitle_decoder_thread.h"
#include "engine/decode/video_decoder_thread.h"
#include "engine/filters/filter_commands.h"
#include "engine/open/video_state.h"
#include "engine/player/player_engine.h"
#include "engine/player/player_internals.h"
#include "engine/read/read_seek.h"
#include "engine/read/read_thread.h"

TSeekSignals TPlayerStageHosts::SeekSignals() const {
  TPlayerInternals internals(player_);
  return TSeekSignals{internals.SeekDoneSignal(), internals.VideoFrameSignal(),
                      internals.Seeking()};
}

// ---- Shared by the interfaces ----

const TFFBaseComponent* TPlayerStageHosts::LogSender() const { return &player_; }
void TPlayerStageHosts::LogError(const std::string& text, bool remember) {
  Internals(player_).LogError(text, remember);
}
bool TPlayerStageHosts::IsCurrentPlayback(const TVideoState* is) const {
  return Internals(player_).CurrentVideoState() == is;
}
void TPlayerStageHosts::PostPlayState(TPlayState state) { Internals(player_).PostPlayState(state); }

// ---- TReadHost ----

int32_t TPlayerStageHosts::InfiniteBuffer() const { return player_.InfiniteBuffer(); }
bool TPlayerStageHosts::StopOnReadError() const { return player_.StopOnReadError(); }
bool TPlayerStageHosts::EOFAsEnd() const { return player_.EOFAsEnd(); }
bool TPlayerStageHosts::ErrorAsEnd() const { return player_.ErrorAsEnd(); }
TEndAction TPlayerStageHosts::EndAction() const { return player_.EndAction(); }
int TPlayerStageHosts::OpenInput(TVideoState* is) {
  return Internals(player_).Opener().OpenInput(is);
}
void TPlayerStageHosts::FinishOpenPhase(TVideoState* is, int result) {
  Internals(player_).Opener().FinishOpenPhase(is, result, true);
}
void TPlayerStageHosts::StartIOTimer() { Internals(player_).StartIOTimer(); }
void TPlayerStageHosts::StopIOTimer() { Internals(player_).StopIOTimer(); }
bool TPlayerStageHosts::IOTimedOut() const { return Internals(player_).Opener().TimedOut(); }
std::string TPlayerStageHosts::LibraryFailureText(const std::string& prefix, int code) const {
  return Internals(player_).LibraryFailureText(prefix, code);
}
void TPlayerStageHosts::DoEndAction() { Internals(player_).DoEndAction(); }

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
void TPlayerStageHosts::UpdatePosition() { Internals(player_).UpdatePosition(); }
AVPixelFormat TPlayerStageHosts::OutputPixelFormat() const {
  return Internals(player_).OutputPixelFormat();
}
bool TPlayerStageHosts::VideoFiltersChanged() const {
  return Internals(player_).VideoFiltersChanged();
}
void TPlayerStageHosts::ClearVideoFiltersChanged() {
  Internals(player_).SetVideoFiltersChanged(false);
}
void TPlayerStageHosts::RequestClose(TVideoState* is) { Internals(player_).RequestClose(is); }
int TPlayerStageHosts::QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration,
                                    int64_t pos, int serial) {
  return Internals(player_).QueuePicture(is, frame, pts, duration, pos, serial);
}
void TPlayerStageHosts::NoteStartupStep(TStartupStep step) {
  Internals(player_).NoteStartupStep(step);
}
void TPlayerStageHosts::DecodeSubtitles(TVideoState* is) { Internals(player_).DecodeSubtitles(is); }

// ---- TFilterHost ----

static_assert(kFilterOutputFormatLimit == kOutputPixelFormatCount,
              "the filter graph reads the whole output format list");

const AVDictionary* TPlayerStageHosts::ScalerOptions() const {
  return Internals(player_).Options().SwsDict;
}
const AVDictionary* TPlayerStageHosts::ResamplerOptions() const {
  return Internals(player_).Options().SwrOpts;
}
const AVPixelFormat* TPlayerStageHosts::OutputPixelFormats() const {
  return Internals(player_).OutputPixelFormats();
}
bool TPlayerStageHosts::AutoRotate() const { return player_.AutoRotate(); }
bool TPlayerStageHosts::VerticalFlip() const { return player_.VerticalFlip(); }

// ---- The stages' thread bodies ----

int PlayerReadThread(void* videoState) {
  auto* is = static_cast<TVideoState*>(videoState);
  TPlayerStageHosts hosts(*is->Owner);
  return ReadThread(hosts, hosts.SeekSignals(), is);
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
  return SendVideoGraphCommand(hosts, Internals(player).CurrentVideoState(), target, command, arg,
                               flags);
}
