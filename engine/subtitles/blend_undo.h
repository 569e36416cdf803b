#pragma once
// TBlendUndo: the pixels of a picture that a blend is about to cover, kept
// so the picture can be drawn again without what was blended into it (a
// picture shown again while paused, when the text due at its time changed).
//
// Threads: used under the lock of the picture it belongs to.
//
// Ownership: keeps copies of the pixels and the plane pointers; the planes
// must stay where they are until Restore or Forget.

#include <cstddef>
#include <cstdint>
#include <vector>

class TBlendUndo {
 public:
  // Keeps the width x height pixels at (x, y) of a plane of 8-bit samples.
  void Keep(uint8_t* plane, int lineSize, int x, int y, int width, int height);
  // Puts back what was kept, the last kept first, and forgets it.
  void Restore();
  // Forgets what was kept (the planes were filled anew).
  void Forget();

 private:
  struct TPatch {
    uint8_t* Plane;
    int LineSize, X, Y, Width, Height;
    size_t Offset;  // in pixels_
  };
  std::vector<TPatch> patches_;
  std::vector<uint8_t> pixels_;
};
