// TCustomPlayerX and DIRUzurad, the published bitmap players: the settings
// and operations hand over to the player's output
// (bitmapout/bitmap_output.h), which is attached to the engine for the
// player's whole life.

#include "mediasuite/bitmap_player.h"

#include "bitmapout/bitmap_output.h"
#include "engine/player/player_engine.h"

TCustomPlayerX::TCustomPlayerX()
    : output_(std::make_unique<TBitmapOutput>(*this, EngineOf(*this))) {
  EngineOf(*this).AttachOutput(output_.get());
}

TCustomPlayerX::~TCustomPlayerX() {
  StopOutputForDestruction();
  // No engine thread runs any more: the output can go.
  EngineOf(*this).DestroyOutput(output_);
}

void TCustomPlayerX::StopOutputForDestruction() { output_->StopOutputForDestruction(); }

bool TCustomPlayerX::ConvertOnDecode() const { return output_->ConvertOnDecode(); }
void TCustomPlayerX::SetConvertOnDecode(bool value) { output_->SetConvertOnDecode(value); }

bool TCustomPlayerX::Open(const std::string& fileName, bool openPaused) {
  return output_->Open(fileName, openPaused);
}
void TCustomPlayerX::Redraw() { output_->Redraw(); }
void TCustomPlayerX::ScreenRectToVideoRect(const TRect& displayRect, const TRect& screenRect,
                                           TRect& videoRect) const {
  output_->ScreenRectToVideoRect(displayRect, screenRect, videoRect);
}
int64_t TCustomPlayerX::VideoConversions() const { return output_->VideoConversions(); }

void TCustomPlayerX::SetShowMode(int32_t mode) { output_->SetShowMode(mode); }
TBitmap* TCustomPlayerX::GetCurrentFrame(int64_t& pts) { return output_->GetCurrentFrame(pts); }

float TCustomPlayerX::PictureAspectRatio(int width, int height, AVRational sampleAspectRatio) {
  return TBitmapOutput::PictureAspectRatio(width, height, sampleAspectRatio);
}
