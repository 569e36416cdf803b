#pragma once
// TPlayerStageHosts: the player as the pipeline's stages see it. It
// implements the stages' host interfaces (TReadHost, TDecoderHost,
// TFilterHost) by forwarding to the player's internals and properties,
// and gives the seek signals the stages share. It holds nothing but a
// reference to the player: it is made where a stage is started (on the
// stack of the stage's thread, or of the call that runs the stage) and
// lives no longer than that thread or call; the player outlives both.
//
// Threads: every operation runs on the thread the stage's interface names
// for it and forwards to the player's member of the same meaning, with that
// member's threads and locks; the adapter adds no lock of its own.
//
// The thread functions below are the SDL thread bodies the open starts: each
// takes the video state (whose Owner is the player), builds the hosts on its
// stack and runs the stage.

#include <string>

#include "engine/decode/decoder_host.h"
#include "engine/filters/filter_host.h"
#include "engine/read/read_host.h"
#include "engine/read/seek_signals.h"

class TFFBasePlayer;

class TPlayerStageHosts final : public TReadHost, public TDecoderHost, public TFilterHost {
 public:
  explicit TPlayerStageHosts(TFFBasePlayer& player) : player_(player) {}
  TPlayerStageHosts(const TPlayerStageHosts&) = delete;
  TPlayerStageHosts& operator=(const TPlayerStageHosts&) = delete;

  // The player's seek signals (owned by the player).
  TSeekSignals SeekSignals() const;
  // Where the video state's queues report a failure to be created.
  TFailureReport& Failures() { return static_cast<TReadHost&>(*this); }

  // ---- Shared by the interfaces ----
  const TFFBaseComponent* LogSender() const override;
  void LogError(const std::string& text, bool remember) override;
  bool IsCurrentPlayback(const TVideoState* is) const override;
  void PostPlayState(TPlayState state) override;

  // ---- TReadHost ----
  int32_t InfiniteBuffer() const override;
  bool StopOnReadError() const override;
  bool EOFAsEnd() const override;
  bool ErrorAsEnd() const override;
  TEndAction EndAction() const override;
  int OpenInput(TVideoState* is) override;
  void FinishOpenPhase(TVideoState* is, int result) override;
  void StartIOTimer() override;
  void StopIOTimer() override;
  bool IOTimedOut() const override;
  std::string LibraryFailureText(const std::string& prefix, int code) const override;
  void DoEndAction() override;

  // ---- TDecoderHost ----
  int32_t DecoderReorderPTS() const override;
  int32_t FrameDrop() const override;
  bool DisableVideoFilter() const override;
  std::string VideoFilters() const override;
  bool DisableAudioFilter() const override;
  std::string AudioFilters() const override;
  bool ReconfigureFiltersOnSeek() const override;
  void UpdatePosition() override;
  AVPixelFormat OutputPixelFormat() const override;
  bool VideoFiltersChanged() const override;
  void ClearVideoFiltersChanged() override;
  void RequestClose(TVideoState* is) override;
  int QueuePicture(TVideoState* is, AVFrame* frame, double pts, double duration, int64_t pos,
                   int serial) override;
  void NoteStartupStep(TStartupStep step) override;
  void DecodeSubtitles(TVideoState* is) override;

  // ---- TFilterHost ----
  const AVDictionary* ScalerOptions() const override;
  const AVDictionary* ResamplerOptions() const override;
  const AVPixelFormat* OutputPixelFormats() const override;
  bool AutoRotate() const override;
  bool VerticalFlip() const override;

 private:
  TFFBasePlayer& player_;
};

// SDL thread bodies; the argument is the video state, whose Owner is the
// player. Each runs its stage with the player's hosts and returns its result.
int PlayerReadThread(void* videoState);
int PlayerVideoDecoderThread(void* videoState);
int PlayerAudioDecoderThread(void* videoState);
int PlayerSubtitleDecoderThread(void* videoState);
