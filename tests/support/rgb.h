#pragma once
// A colour read back from a picture or a screenshot, and its comparison.

#include <cstdlib>
#include <string>

struct TRGB {
  int R = 0, G = 0, B = 0;
};

inline bool Near(const TRGB& a, const TRGB& b, int tolerance = 60) {
  return std::abs(a.R - b.R) <= tolerance && std::abs(a.G - b.G) <= tolerance &&
         std::abs(a.B - b.B) <= tolerance;
}

inline std::string Describe(const TRGB& c) {
  return "(" + std::to_string(c.R) + "," + std::to_string(c.G) + "," + std::to_string(c.B) + ")";
}

// Pixels of an image (anything with Width(), Height() and At(x, y)) that
// are neither background nor nearly so, counted inside the rows
// centre - halfHeight .. centre + halfHeight and outside them.
template <class Image>
void CountLitAroundRow(const Image& image, int centre, int halfHeight, int& inside,
                       int& outside) {
  inside = outside = 0;
  for (int x = 0; x < image.Width(); ++x)
    for (int y = 0; y < image.Height(); ++y) {
      const TRGB c = image.At(x, y);
      if (c.R + c.G + c.B <= 90) continue;
      if (y >= centre - halfHeight && y <= centre + halfHeight)
        ++inside;
      else
        ++outside;
    }
}
