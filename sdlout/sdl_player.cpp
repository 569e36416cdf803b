// TCustomPlayer and TRIZovedi, the published SDL players: the settings and
// operations hand over to the player's output (sdlout/sdl_output.h), which
// is attached to the engine for the player's whole life.

#include "mediasuite/sdl_player.h"

#include "engine/player/player_engine.h"
#include "sdlout/sdl_output.h"

TCustomPlayer::TCustomPlayer() : output_(std::make_unique<TSDLOutput>(*this, EngineOf(*this))) {
  EngineOf(*this).AttachOutput(output_.get());
}

TCustomPlayer::~TCustomPlayer() {
  StopOutputForDestruction();
  // No engine thread runs any more: the output can go.
  EngineOf(*this).DestroyOutput(output_);
}

TRIZovedi::~TRIZovedi() { StopOutputForDestruction(); }

void TCustomPlayer::StopOutputForDestruction() { output_->StopOutputForDestruction(); }

std::string TCustomPlayer::WindowTitle() const { return output_->WindowTitle(); }
void TCustomPlayer::SetWindowTitle(const std::string& value) { output_->SetWindowTitle(value); }
bool TCustomPlayer::HookWindowProc() const { return output_->HookWindowProc(); }
void TCustomPlayer::SetHookWindowProc(bool value) { output_->SetHookWindowProc(value); }
int32_t TCustomPlayer::ClearOnClose() const { return output_->ClearOnClose(); }
void TCustomPlayer::SetClearOnClose(int32_t value) { output_->SetClearOnClose(value); }
bool TCustomPlayer::FullScreen() const { return output_->FullScreen(); }
void TCustomPlayer::SetFullScreen(bool value) { output_->SetFullScreen(value); }
float TCustomPlayer::AspectRatio() const { return output_->AspectRatio(); }
void TCustomPlayer::SetAspectRatio(float value) { output_->SetAspectRatio(value); }

bool TCustomPlayer::Open(const std::string& fileName, uintptr_t handle, bool openPaused) {
  return output_->Open(fileName, handle, openPaused);
}
void TCustomPlayer::ScreenRectToVideoRect(const TRect& windowRect, TRect& videoRect) {
  output_->ScreenRectToVideoRect(windowRect, videoRect);
}
std::string TCustomPlayer::RenderDriverName() const { return output_->RenderDriverName(); }
uintptr_t TCustomPlayer::ScreenHandle() const { return output_->ScreenHandle(); }
TRect TCustomPlayer::DisplayRect() { return output_->DisplayRect(); }

void TCustomPlayer::WindowResized(uintptr_t handle, int width, int height) {
  output_->WindowResized(handle, width, height);
}
void TCustomPlayer::WindowExposed(uintptr_t handle) { output_->WindowExposed(handle); }
void TCustomPlayer::WindowClosing(uintptr_t handle) { output_->WindowClosing(handle); }

void TCustomPlayer::SetShowMode(int32_t mode) { output_->SetShowMode(mode); }
TBitmap* TCustomPlayer::GetCurrentFrame(int64_t& pts) { return output_->GetCurrentFrame(pts); }
void TCustomPlayer::SetScreenHandle(uintptr_t handle) { output_->SetScreenHandle(handle); }
