// TFFBasePlayer, the published player: its operations hand over to the
// engine behind it (engine/player/player_engine.h), which does them on the
// caller's thread; the output operations go to the attached output.

#include "mediasuite/player.h"

#include "engine/player/player_engine.h"

TFFBasePlayer::TFFBasePlayer() : engine_(std::make_unique<TPlayerEngine>(*this)) {
  engine_->Start();
}

TFFBasePlayer::~TFFBasePlayer() {
  engine_->Shutdown();
  // Destroyed inside a handler of its running open: the open's threads free
  // the engine as they leave it.
  if (engine_->HandOverToOpen()) static_cast<void>(engine_.release());
}

int32_t TFFBasePlayer::VideoStreamIndex() const { return engine_->VideoStreamIndex(); }
int32_t TFFBasePlayer::AudioStreamIndex() const { return engine_->AudioStreamIndex(); }
int32_t TFFBasePlayer::SubtitleStreamIndex() const { return engine_->SubtitleStreamIndex(); }
std::vector<TTrackInfo> TFFBasePlayer::Tracks() const { return engine_->Tracks(); }
bool TFFBasePlayer::Paused() const { return engine_->Paused(); }
bool TFFBasePlayer::Opening() const { return engine_->Opening(); }

void TFFBasePlayer::CycleShowMode() { engine_->CycleShowMode(); }
bool TFFBasePlayer::SendVideoFilterCommand(const std::string& target, const std::string& command,
                                           const std::string& arg, int flags) {
  return engine_->SendVideoFilterCommand(target, command, arg, flags);
}

bool TFFBasePlayer::AVLibLoaded() { return engine_->AVLibLoaded(); }
bool TFFBasePlayer::LoadAVLib(const std::string& path) { return engine_->LoadAVLib(path); }
bool TFFBasePlayer::SetupSDL() { return engine_->SetupSDL(); }
std::vector<std::string> TFFBasePlayer::AudioDevices() { return engine_->AudioDevices(); }

bool TFFBasePlayer::OpenMedia(const std::string& fileName, uintptr_t screenHandle, bool openPaused,
                              bool waitForOpen) {
  return engine_->OpenMedia(fileName, screenHandle, openPaused, waitForOpen);
}
void TFFBasePlayer::Stop(bool waitForStop) { engine_->Stop(waitForStop); }
void TFFBasePlayer::Pause() { engine_->Pause(); }
void TFFBasePlayer::TogglePause() { engine_->TogglePause(); }
void TFFBasePlayer::StepToNextFrame() { engine_->StepToNextFrame(); }
void TFFBasePlayer::Seek(int64_t pts, TSeekFlags flags, bool waitForSeek) {
  engine_->Seek(pts, flags, waitForSeek);
}
void TFFBasePlayer::StepToPreviousFrame() { engine_->StepToPreviousFrame(); }
TBitmap* TFFBasePlayer::CaptureFrame() { return engine_->CaptureFrame(); }

void TFFBasePlayer::SetVideoStreamIndex(int32_t value) { engine_->SetVideoStreamIndex(value); }
void TFFBasePlayer::SetAudioStreamIndex(int32_t value) { engine_->SetAudioStreamIndex(value); }
void TFFBasePlayer::SetSubtitleStreamIndex(int32_t value) {
  engine_->SetSubtitleStreamIndex(value);
}
int32_t TFFBasePlayer::AddSubtitleFile(const std::string& fileName, bool select) {
  return engine_->AddSubtitleFile(fileName, select);
}
int32_t TFFBasePlayer::AddSubtitleFilesBesideMedia() {
  return engine_->AddSubtitleFilesBesideMedia();
}
TPlaybackStatsSnapshot TFFBasePlayer::PlaybackStats() const { return engine_->PlaybackStats(); }
TFFDecoder& TFFBasePlayer::MediaInfo() { return engine_->MediaInfo(); }

void TFFBasePlayer::SetShowMode(int32_t mode) { engine_->Output().SetShowMode(mode); }
TBitmap* TFFBasePlayer::GetCurrentFrame(int64_t& pts) {
  return engine_->Output().GetCurrentFrame(pts);
}
void TFFBasePlayer::SetScreenHandle(uintptr_t handle) { engine_->Output().SetScreenHandle(handle); }

void TFFBasePlayer::SyncTypeChanged(int32_t value) { engine_->SyncTypeChanged(value); }
void TFFBasePlayer::PlaybackSpeedChanged(double value) { engine_->PlaybackSpeedChanged(value); }
void TFFBasePlayer::VerticalFlipChanged() { engine_->VerticalFlipChanged(); }
