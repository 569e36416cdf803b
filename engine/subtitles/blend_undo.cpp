#include "engine/subtitles/blend_undo.h"

#include <cstring>

void TBlendUndo::Keep(uint8_t* plane, int lineSize, int x, int y, int width, int height) {
  if (width <= 0 || height <= 0) return;
  const size_t offset = pixels_.size();
  pixels_.resize(offset + static_cast<size_t>(width) * height);
  for (int row = 0; row < height; ++row)
    std::memcpy(pixels_.data() + offset + static_cast<size_t>(row) * width,
                plane + static_cast<ptrdiff_t>(y + row) * lineSize + x, static_cast<size_t>(width));
  patches_.push_back(TPatch{plane, lineSize, x, y, width, height, offset});
}

void TBlendUndo::Restore() {
  for (auto patch = patches_.rbegin(); patch != patches_.rend(); ++patch)
    for (int row = 0; row < patch->Height; ++row)
      std::memcpy(patch->Plane + static_cast<ptrdiff_t>(patch->Y + row) * patch->LineSize + patch->X,
                  pixels_.data() + patch->Offset + static_cast<size_t>(row) * patch->Width,
                  static_cast<size_t>(patch->Width));
  Forget();
}

void TBlendUndo::Forget() {
  patches_.clear();
  pixels_.clear();
}
