#pragma once
// A software renderer drawing into a memory surface: the SDL drawing of the
// output back end without a window or an X server. Loads the media libraries
// through the suite's loader.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "binding/library_loader.h"
#include "binding/sdl2_slots.h"

struct TRGB {
  int R, G, B;
  bool operator==(const TRGB&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const TRGB& c) {
  return out << "(" << c.R << "," << c.G << "," << c.B << ")";
}

inline bool Near(const TRGB& a, const TRGB& b, int tolerance) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
         std::abs(a.B - b.B) <= tolerance;
}

class SoftwareCanvasTest : public ::testing::Test {
 protected:
  // Size of the drawing surface; tests needing another size call Resize.
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    Resize(320, 240);
  }
  void TearDown() override { Release(); }

  void Resize(int width, int height) {
    Release();
    width_ = width;
    height_ = height;
    surface_ = slot::SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(surface_, nullptr) << slot::SDL_GetError();
    renderer_ = slot::SDL_CreateSoftwareRenderer(surface_);
    ASSERT_NE(renderer_, nullptr) << slot::SDL_GetError();
    Clear();
  }

  // Fills the back buffer with black, as the display step does first.
  void Clear() {
    slot::SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    slot::SDL_RenderClear(renderer_);
  }

  // Reads the whole back buffer (this also flushes batched drawing).
  void Snapshot() {
    pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    ASSERT_EQ(slot::SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                         pixels_.data(), width_ * 4),
              0)
        << slot::SDL_GetError();
  }

  // Colour at (x, y) of the last snapshot.
  TRGB At(int x, int y) const {
    const uint32_t p = pixels_.at(static_cast<size_t>(y) * width_ + x);
    return {static_cast<int>((p >> 16) & 255), static_cast<int>((p >> 8) & 255),
            static_cast<int>(p & 255)};
  }

  // Pixels of the last snapshot that are not black.
  int Lit() const {
    int lit = 0;
    for (uint32_t p : pixels_) lit += (p & 0xFFFFFF) != 0;
    return lit;
  }

  SDL_Renderer* renderer_ = nullptr;
  int width_ = 0;
  int height_ = 0;

 private:
  void Release() {
    if (renderer_) slot::SDL_DestroyRenderer(renderer_);
    if (surface_) slot::SDL_FreeSurface(surface_);
    renderer_ = nullptr;
    surface_ = nullptr;
  }

  SDL_Surface* surface_ = nullptr;
  std::vector<uint32_t> pixels_;
};
