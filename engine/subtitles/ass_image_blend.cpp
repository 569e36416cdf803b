#include "engine/subtitles/ass_image_blend.h"

#include "engine/subtitles/blend_undo.h"

#include <ass/ass.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// round(x / 255) for 0 <= x <= 65535.
inline int Div255(int x) {
  x += 128;
  return (x + (x >> 8)) >> 8;
}

// p weighted by 255 - a and c by a (a: 0..255), back to 0..255.
inline uint8_t Mix(int p, int c, int a) { return static_cast<uint8_t>(Div255(p * (255 - a) + c * a)); }

// Whether the 8 bytes at `p` are all 0: most of a glyph image is empty.
inline bool EightEmpty(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word == 0;
}

// Calls covered(i, coverage[i]) for each i in [from, count) whose coverage
// is not 0, passing over empty runs 8 samples at a time.
template <typename Covered>
inline void ForEachCovered(const uint8_t* coverage, int from, int count, Covered covered) {
  int x = from;
  while (x < count) {
    if (x + 8 <= count && EightEmpty(coverage + x)) {
      x += 8;
      continue;
    }
    if (coverage[x]) covered(x, coverage[x]);
    ++x;
  }
}

// One image's colour (straight 8-bit RGB, opacity 0..255) and the same in
// BT.601 limited-range YUV.
struct TImageColour {
  int R, G, B, Opacity;
  int Y, U, V;
};

TImageColour ColourOf(uint32_t rgba) {
  TImageColour c{};
  c.R = static_cast<int>(rgba >> 24);
  c.G = static_cast<int>((rgba >> 16) & 0xFF);
  c.B = static_cast<int>((rgba >> 8) & 0xFF);
  c.Opacity = 255 - static_cast<int>(rgba & 0xFF);  // libass gives transparency
  c.Y = ((66 * c.R + 129 * c.G + 25 * c.B + 128) >> 8) + 16;
  c.U = ((-38 * c.R - 74 * c.G + 112 * c.B + 128) >> 8) + 128;
  c.V = ((112 * c.R - 94 * c.G - 18 * c.B + 128) >> 8) + 128;
  return c;
}

// The part of an image inside the picture: [X0, X1) x [Y0, Y1).
struct TClip {
  int X0, Y0, X1, Y1;
  bool Empty() const { return X0 >= X1 || Y0 >= Y1; }
};

TClip ClipOf(const ass_image& image, int width, int height) {
  return TClip{std::max(image.dst_x, 0), std::max(image.dst_y, 0),
               std::min(image.dst_x + image.w, width), std::min(image.dst_y + image.h, height)};
}

bool Overlap(const TClip& a, const TClip& b) {
  return a.X0 < b.X1 && b.X0 < a.X1 && a.Y0 < b.Y1 && b.Y0 < a.Y1;
}

TClip Union(const TClip& a, const TClip& b) {
  return TClip{std::min(a.X0, b.X0), std::min(a.Y0, b.Y0), std::max(a.X1, b.X1),
               std::max(a.Y1, b.Y1)};
}

// The index of the box that holds `clip` (every image's clip lies in one).
size_t PartHolding(const std::vector<TTextOverlayPart>& parts, const TClip& clip) {
  for (size_t i = 0; i < parts.size(); ++i)
    if (clip.X0 >= parts[i].X && clip.Y0 >= parts[i].Y && clip.X1 <= parts[i].X + parts[i].Width &&
        clip.Y1 <= parts[i].Y + parts[i].Height)
      return i;
  return 0;  // not reached
}

// The coverage of picture row y from picture column x on (both inside the
// image).
inline const uint8_t* CoverageAt(const ass_image& image, int x, int y) {
  return image.bitmap + static_cast<ptrdiff_t>(y - image.dst_y) * image.stride + (x - image.dst_x);
}

// A chroma sample's opacity from the sum of its block's four coverages.
inline int BlockAlpha(int sum, int opacity) { return Div255(((sum + 2) >> 2) * opacity); }

#if defined(__SSE2__)
// The same arithmetic on eight 16-bit lanes.
inline __m128i Div255x8(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}
inline __m128i Mix8(__m128i p, __m128i c, __m128i a) {
  const __m128i rest = _mm_sub_epi16(_mm_set1_epi16(255), a);
  return Div255x8(_mm_add_epi16(_mm_mullo_epi16(p, rest), _mm_mullo_epi16(c, a)));
}
inline bool AllZero(__m128i v) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xFFFF;
}
#endif

// Luma: each sample by its own coverage. Returns how many of the `count`
// samples were done 16 at a time.
int BlendLumaWide(const uint8_t* coverage, uint8_t* row, int count, const TImageColour& c) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(c.Opacity));
  const __m128i luma = _mm_set1_epi16(static_cast<short>(c.Y));
  for (; x + 16 <= count; x += 16) {
    const __m128i cover = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + x));
    if (AllZero(cover)) continue;
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
    const __m128i aLow = Div255x8(_mm_mullo_epi16(_mm_unpacklo_epi8(cover, zero), opacity));
    const __m128i aHigh = Div255x8(_mm_mullo_epi16(_mm_unpackhi_epi8(cover, zero), opacity));
    const __m128i low = Mix8(_mm_unpacklo_epi8(pixels, zero), luma, aLow);
    const __m128i high = Mix8(_mm_unpackhi_epi8(pixels, zero), luma, aHigh);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), _mm_packus_epi16(low, high));
  }
#else
  (void)coverage;
  (void)row;
  (void)count;
  (void)c;
#endif
  return x;
}

void BlendLuma(const ass_image& image, const TClip& clip, const TImageColour& c, uint8_t* plane,
               int pitch) {
  const int count = clip.X1 - clip.X0;
  for (int y = clip.Y0; y < clip.Y1; ++y) {
    const uint8_t* coverage = CoverageAt(image, clip.X0, y);
    uint8_t* row = plane + static_cast<ptrdiff_t>(y) * pitch + clip.X0;
    const int done = BlendLumaWide(coverage, row, count, c);
    ForEachCovered(coverage, done, count, [&](int x, int covered) {
      row[x] = Mix(row[x], c.Y, Div255(covered * c.Opacity));
    });
  }
}

// Chroma samples [cx, innerEnd) of one block row whose two coverage rows
// (row0, row1; nullptr = outside the image) start at picture column x0,
// eight at a time; returns the first sample not done.
int BlendChromaWide(const uint8_t* row0, const uint8_t* row1, int x0, int cx, int innerEnd,
                    uint8_t* u, uint8_t* v, const TImageColour& c) {
#if defined(__SSE2__)
  const __m128i evenBytes = _mm_set1_epi16(0x00FF);
  const __m128i zero = _mm_setzero_si128();
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(c.Opacity));
  const __m128i uColour = _mm_set1_epi16(static_cast<short>(c.U));
  const __m128i vColour = _mm_set1_epi16(static_cast<short>(c.V));
  auto load = [](const uint8_t* row, int x) {
    return row ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x)) : _mm_setzero_si128();
  };
  for (; cx + 8 <= innerEnd; cx += 8) {
    const int x = 2 * cx - x0;
    const __m128i top = load(row0, x);
    const __m128i bottom = load(row1, x);
    if (AllZero(_mm_or_si128(top, bottom))) continue;
    // Each 16-bit lane holds one block's two columns of a row.
    const __m128i sum = _mm_add_epi16(
        _mm_add_epi16(_mm_and_si128(top, evenBytes), _mm_srli_epi16(top, 8)),
        _mm_add_epi16(_mm_and_si128(bottom, evenBytes), _mm_srli_epi16(bottom, 8)));
    const __m128i mean = _mm_srli_epi16(_mm_add_epi16(sum, _mm_set1_epi16(2)), 2);
    const __m128i a = Div255x8(_mm_mullo_epi16(mean, opacity));
    const __m128i us = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(u + cx)), zero);
    const __m128i vs = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(v + cx)), zero);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(u + cx), _mm_packus_epi16(Mix8(us, uColour, a), zero));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(v + cx), _mm_packus_epi16(Mix8(vs, vColour, a), zero));
  }
#else
  (void)row0;
  (void)row1;
  (void)x0;
  (void)innerEnd;
  (void)u;
  (void)v;
  (void)c;
#endif
  return cx;
}

// Chroma: each sample by the mean coverage of its 2 x 2 luma block; rows
// and columns outside the image count as uncovered.
void BlendChroma(const ass_image& image, const TClip& clip, const TImageColour& c, uint8_t* uPlane,
                 int uPitch, uint8_t* vPlane, int vPitch) {
  auto blend = [&c](uint8_t& u, uint8_t& v, int sum) {  // sum of four coverages
    const int a = BlockAlpha(sum, c.Opacity);
    if (!a) return;
    u = Mix(u, c.U, a);
    v = Mix(v, c.V, a);
  };
  // Blocks with both columns inside: [innerBegin, innerEnd).
  const int innerBegin = (clip.X0 + 1) / 2;
  const int innerEnd = clip.X1 / 2;
  for (int cy = clip.Y0 / 2; cy < (clip.Y1 + 1) / 2; ++cy) {
    const int top = 2 * cy, bottom = 2 * cy + 1;
    // Coverage rows from column X0 on; nullptr for a row outside the image.
    const uint8_t* row0 = top >= clip.Y0 ? CoverageAt(image, clip.X0, top) : nullptr;
    const uint8_t* row1 = bottom < clip.Y1 ? CoverageAt(image, clip.X0, bottom) : nullptr;
    uint8_t* u = uPlane + static_cast<ptrdiff_t>(cy) * uPitch;
    uint8_t* v = vPlane + static_cast<ptrdiff_t>(cy) * vPitch;
    auto at = [&clip](const uint8_t* row, int x) { return row ? row[x - clip.X0] : 0; };
    auto pair = [&](int x) { return at(row0, x) + at(row1, x); };  // one column of the block
    if (clip.X0 & 1) blend(u[clip.X0 / 2], v[clip.X0 / 2], pair(clip.X0));  // right column only
    if ((clip.X1 & 1) && (clip.X1 - 1) / 2 >= innerBegin)  // left column only
      blend(u[clip.X1 / 2], v[clip.X1 / 2], pair(clip.X1 - 1));
    for (int cx = BlendChromaWide(row0, row1, clip.X0, innerBegin, innerEnd, u, v, c);
         cx < innerEnd; ++cx) {
      const int sum = pair(2 * cx) + pair(2 * cx + 1);
      if (sum) blend(u[cx], v[cx], sum);
    }
  }
}

// One pixel of an overlay under a colour of opacity a: "over" in straight
// alpha.
inline void ComposePixel(uint32_t& pixel, int a, const TImageColour& c, uint32_t rgb) {
  if (!a) return;
  const int da = static_cast<int>(pixel >> 24);
  if (a == 255 || da == 0) {  // nothing of the pixel below shows
    pixel = (static_cast<uint32_t>(a) << 24) | rgb;
    return;
  }
  // What shows of the pixel below, and the colours weighted by what each
  // contributes (over an opaque pixel: the plain mix, as ComposeWide does).
  const int keep = Div255(da * (255 - a));
  const int outA = a + keep;
  auto mix = [&](int above, int below) {
    return outA == 255 ? Div255(above * a + below * keep)
                       : (above * a + below * keep + outA / 2) / outA;
  };
  const int r = mix(c.R, static_cast<int>((pixel >> 16) & 0xFF));
  const int g = mix(c.G, static_cast<int>((pixel >> 8) & 0xFF));
  const int b = mix(c.B, static_cast<int>(pixel & 0xFF));
  pixel = (static_cast<uint32_t>(outA) << 24) | (static_cast<uint32_t>(r) << 16) |
          (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// ComposePixel for 4 pixels at a time: with SSE2 where each is left,
// replaced or mixed over an opaque pixel (the inside and the edges of most
// text), one by one those that need the general "over". Returns how many of
// the `count` pixels were done.
int ComposeWide(const uint8_t* coverage, uint32_t* target, int count, const TImageColour& c,
                uint32_t rgb) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(c.Opacity));
  const __m128i full = _mm_set1_epi32(255);
  const __m128i colour32 = _mm_set1_epi32(static_cast<int>(rgb));
  // B, G, R, A of two pixels as 16-bit lanes; an opaque result.
  const __m128i colour16 = _mm_set_epi16(255, static_cast<short>(c.R), static_cast<short>(c.G),
                                         static_cast<short>(c.B), 255, static_cast<short>(c.R),
                                         static_cast<short>(c.G), static_cast<short>(c.B));
  for (; x + 4 <= count; x += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + x, sizeof four);
    if (!four) continue;
    const __m128i a16 = Div255x8(_mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero), opacity));
    const __m128i a32 = _mm_unpacklo_epi16(a16, zero);
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + x));
    const __m128i belowAlpha = _mm_srli_epi32(below, 24);
    const __m128i keep = _mm_cmpeq_epi32(a32, zero);
    const __m128i replace = _mm_andnot_si128(
        keep, _mm_or_si128(_mm_cmpeq_epi32(a32, full), _mm_cmpeq_epi32(belowAlpha, zero)));
    const __m128i mix = _mm_andnot_si128(_mm_or_si128(keep, replace),
                                         _mm_cmpeq_epi32(belowAlpha, full));
    // Pixels that need the general "over" (left 0 in the result, done one
    // by one after it from what was below them).
    const int simple = _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(keep, replace), mix));
    const __m128i replaced = _mm_or_si128(_mm_slli_epi32(a32, 24), colour32);
    const __m128i kept = _mm_or_si128(_mm_and_si128(keep, below), _mm_and_si128(replace, replaced));
    __m128i result = kept;  // the inside of a glyph, or nothing below it
    if (_mm_movemask_epi8(mix) != 0) {
      // Each pixel's a in its four channel lanes.
      const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
      const __m128i mixedLow = Mix8(_mm_unpacklo_epi8(below, zero), colour16,
                                    _mm_unpacklo_epi32(pairs, pairs));
      const __m128i mixedHigh = Mix8(_mm_unpackhi_epi8(below, zero), colour16,
                                     _mm_unpackhi_epi32(pairs, pairs));
      const __m128i mixed = _mm_packus_epi16(mixedLow, mixedHigh);
      result = _mm_or_si128(kept, _mm_and_si128(mix, mixed));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), result);
    if (simple == 0xFFFF) continue;
    uint32_t under[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(under), below);
    for (int i = 0; i < 4; ++i) {
      if ((simple >> (4 * i)) & 1) continue;
      target[x + i] = under[i];
      ComposePixel(target[x + i], Div255(coverage[x + i] * c.Opacity), c, rgb);
    }
  }
#else
  (void)coverage;
  (void)target;
  (void)count;
  (void)c;
  (void)rgb;
#endif
  return x;
}

// The first image composed into a box: each pixel of its clip written as
// over nothing (the colour at the image's opacity, or 0 where uncovered),
// 4 at a time with SSE2, so that the box needs no clearing under it.
void ComposeFirstRow(const uint8_t* coverage, uint32_t* target, int count, const TImageColour& c,
                     uint32_t rgb) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i opacity = _mm_set1_epi16(static_cast<short>(c.Opacity));
  const __m128i colour32 = _mm_set1_epi32(static_cast<int>(rgb));
  for (; x + 4 <= count; x += 4) {
    uint32_t four;
    std::memcpy(&four, coverage + x, sizeof four);
    if (!four) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), zero);
      continue;
    }
    const __m128i a16 = Div255x8(_mm_mullo_epi16(
        _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(four)), zero), opacity));
    const __m128i a32 = _mm_unpacklo_epi16(a16, zero);
    const __m128i none = _mm_cmpeq_epi32(a32, zero);
    const __m128i pixels =
        _mm_andnot_si128(none, _mm_or_si128(_mm_slli_epi32(a32, 24), colour32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(target + x), pixels);
  }
#endif
  for (; x < count; ++x) {
    const int a = coverage[x] ? Div255(coverage[x] * c.Opacity) : 0;
    target[x] = a ? (static_cast<uint32_t>(a) << 24) | rgb : 0u;
  }
}

// Sets to 0 the pixels of a box (width x height, rows one after the other)
// outside [x0, x1) x [y0, y1), the clip of its first image.
void ClearAround(uint32_t* box, int width, int height, int x0, int y0, int x1, int y1) {
  const auto rowAt = [&](int y) { return box + static_cast<size_t>(y) * width; };
  std::fill(box, rowAt(y0), 0u);
  for (int y = y0; y < y1; ++y) {
    std::fill(rowAt(y), rowAt(y) + x0, 0u);
    std::fill(rowAt(y) + x1, rowAt(y) + width, 0u);
  }
  std::fill(rowAt(y1), rowAt(height), 0u);
}

// One row of BlendTextOverlayRGB32: 4 pixels at a time with SSE2, passing
// over transparent ones and copying opaque ones.
void BlendOverlayRow(const uint32_t* text, uint32_t* picture, int count) {
  int x = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  for (; x + 4 <= count; x += 4) {
    const __m128i above = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + x));
    const __m128i alpha = _mm_srli_epi32(above, 24);
    const int none = _mm_movemask_epi8(_mm_cmpeq_epi32(alpha, zero));
    if (none == 0xFFFF) continue;
    const __m128i below = _mm_loadu_si128(reinterpret_cast<const __m128i*>(picture + x));
    const __m128i kept = _mm_and_si128(below, top);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(alpha, _mm_set1_epi32(255))) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(picture + x),
                       _mm_or_si128(kept, _mm_andnot_si128(top, above)));
      continue;
    }
    // Each pixel's a in its four channel lanes (the top byte's lane mixes
    // too, and is put back after).
    const __m128i a16 = _mm_packs_epi32(alpha, zero);  // a0 a1 a2 a3 in 16-bit lanes
    const __m128i pairs = _mm_unpacklo_epi16(a16, a16);
    const __m128i low = Mix8(_mm_unpacklo_epi8(below, zero), _mm_unpacklo_epi8(above, zero),
                             _mm_unpacklo_epi32(pairs, pairs));
    const __m128i high = Mix8(_mm_unpackhi_epi8(below, zero), _mm_unpackhi_epi8(above, zero),
                              _mm_unpackhi_epi32(pairs, pairs));
    const __m128i mixed = _mm_andnot_si128(top, _mm_packus_epi16(low, high));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(picture + x), _mm_or_si128(kept, mixed));
  }
#endif
  for (; x < count; ++x) {
    const uint32_t above = text[x];
    const int a = static_cast<int>(above >> 24);
    if (!a) continue;
    const uint32_t below = picture[x];
    uint32_t result = below & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8)
      result |= static_cast<uint32_t>(Mix(static_cast<int>((below >> shift) & 0xFF),
                                          static_cast<int>((above >> shift) & 0xFF), a))
                << shift;
    picture[x] = result;
  }
}

}  // namespace

void BlendTextOverlayRGB32(const TTextOverlay& overlay, uint8_t* pixels, int pitch, int width,
                           int height, int x, int y) {
  for (const TTextOverlayPart& part : overlay.Parts) {
    const int x0 = std::max(x + part.X, 0), y0 = std::max(y + part.Y, 0);
    const int x1 = std::min(x + part.X + part.Width, width);
    const int y1 = std::min(y + part.Y + part.Height, height);
    if (x0 >= x1 || y0 >= y1) continue;
    for (int row = y0; row < y1; ++row) {
      const uint32_t* text = overlay.Pixels.data() + part.Offset +
                             static_cast<size_t>(row - y - part.Y) * part.Width +
                             (x0 - x - part.X);
      auto* picture = reinterpret_cast<uint32_t*>(pixels + static_cast<ptrdiff_t>(row) * pitch) + x0;
      BlendOverlayRow(text, picture, x1 - x0);
    }
  }
}

void BlendAssImagesYUV420(const ass_image* images, uint8_t* const planes[], const int lineSizes[],
                          int width, int height) {
  for (const ass_image* image = images; image; image = image->next) {
    const TImageColour c = ColourOf(image->color);
    if (c.Opacity == 0 || image->w <= 0 || image->h <= 0) continue;
    const TClip clip = ClipOf(*image, width, height);
    if (clip.Empty()) continue;
    BlendLuma(*image, clip, c, planes[0], lineSizes[0]);
    BlendChroma(*image, clip, c, planes[1], lineSizes[1], planes[2], lineSizes[2]);
  }
}

void KeepUnderAssImages(const ass_image* images, uint8_t* const planes[], const int lineSizes[],
                        int width, int height, TBlendUndo& undo) {
  for (const ass_image* image = images; image; image = image->next) {
    if (ColourOf(image->color).Opacity == 0 || image->w <= 0 || image->h <= 0) continue;
    const TClip clip = ClipOf(*image, width, height);
    if (clip.Empty()) continue;
    undo.Keep(planes[0], lineSizes[0], clip.X0, clip.Y0, clip.X1 - clip.X0, clip.Y1 - clip.Y0);
    const int cx0 = clip.X0 / 2, cy0 = clip.Y0 / 2;
    const int cx1 = (clip.X1 + 1) / 2, cy1 = (clip.Y1 + 1) / 2;
    for (int plane = 1; plane <= 2; ++plane)
      undo.Keep(planes[plane], lineSizes[plane], cx0, cy0, cx1 - cx0, cy1 - cy0);
  }
}

namespace {

// The boxes of the images inside the frame: each image joins the box it
// overlaps; boxes that come to overlap are joined until none does.
std::vector<TClip> OverlayBoxes(const ass_image* images, int frameWidth, int frameHeight) {
  std::vector<TClip> boxes;
  for (const ass_image* image = images; image; image = image->next) {
    if (image->w <= 0 || image->h <= 0) continue;
    const TClip clip = ClipOf(*image, frameWidth, frameHeight);
    if (!clip.Empty()) boxes.push_back(clip);
  }
  for (bool joined = true; joined;) {
    joined = false;
    for (size_t i = 0; i < boxes.size() && !joined; ++i)
      for (size_t k = i + 1; k < boxes.size(); ++k) {
        if (!Overlap(boxes[i], boxes[k])) continue;
        boxes[i] = Union(boxes[i], boxes[k]);
        boxes.erase(boxes.begin() + static_cast<ptrdiff_t>(k));
        joined = true;
        break;
      }
  }
  return boxes;
}

// One part per box, their pixels one after the other; `all` becomes the box
// around them, `total` the count of their pixels.
std::vector<TTextOverlayPart> OverlayParts(const std::vector<TClip>& boxes, TClip& all,
                                           size_t& total) {
  std::vector<TTextOverlayPart> parts;
  all = TClip{};
  total = 0;
  for (const TClip& box : boxes) {
    all = parts.empty() ? box : Union(all, box);
    TTextOverlayPart part;
    part.X = box.X0;
    part.Y = box.Y0;
    part.Width = box.X1 - box.X0;
    part.Height = box.Y1 - box.Y0;
    part.Offset = total;
    total += static_cast<size_t>(part.Width) * part.Height;
    parts.push_back(part);
  }
  return parts;
}

// What each part is made of (sources), and whether all its images lie
// wholly inside the frame (whole): a part with an image cut by the frame's
// edge is never reused.
void OverlaySources(const ass_image* images, int frameWidth, int frameHeight,
                    const std::vector<TTextOverlayPart>& parts,
                    std::vector<std::vector<TTextOverlaySource>>& sources,
                    std::vector<bool>& whole) {
  sources.assign(parts.size(), {});
  whole.assign(parts.size(), true);
  for (const ass_image* image = images; image; image = image->next) {
    if (image->w <= 0 || image->h <= 0) continue;
    const TClip clip = ClipOf(*image, frameWidth, frameHeight);
    if (clip.Empty()) continue;
    const size_t index = PartHolding(parts, clip);
    const TTextOverlayPart& part = parts[index];
    if (clip.X0 != image->dst_x || clip.Y0 != image->dst_y || clip.X1 != image->dst_x + image->w ||
        clip.Y1 != image->dst_y + image->h)
      whole[index] = false;
    sources[index].push_back(TTextOverlaySource{image->bitmap, image->w, image->h, image->stride,
                                                image->color, image->dst_x - part.X,
                                                image->dst_y - part.Y});
  }
}

// Copies into overlay.Pixels each whole part that a part of before (its
// pixels now in overlay.Spare) was made of the same way; true per part
// copied.
std::vector<bool> CopyUnchangedParts(TTextOverlay& overlay,
                                     const std::vector<TTextOverlayPart>& parts,
                                     const std::vector<std::vector<TTextOverlaySource>>& sources,
                                     const std::vector<bool>& whole) {
  std::vector<bool> copied(parts.size(), false);
  for (size_t i = 0; i < parts.size(); ++i) {
    if (!whole[i]) continue;
    for (size_t k = 0; k < overlay.Parts.size() && k < overlay.Sources.size(); ++k) {
      const TTextOverlayPart& before = overlay.Parts[k];
      if (before.Width != parts[i].Width || before.Height != parts[i].Height ||
          overlay.Sources[k].empty() || overlay.Sources[k] != sources[i])
        continue;
      std::memcpy(overlay.Pixels.data() + parts[i].Offset, overlay.Spare.data() + before.Offset,
                  static_cast<size_t>(parts[i].Width) * parts[i].Height * sizeof(uint32_t));
      copied[i] = true;
      break;
    }
  }
  return copied;
}

// Composes the images "over" into the overlay's parts not copied. A part's
// first visible image is written over its clip as over nothing and the
// rest of the part cleared; the others are composed over it. Parts whose
// images are all transparent are cleared whole.
void ComposeIntoParts(const ass_image* images, int frameWidth, int frameHeight,
                      TTextOverlay& overlay, const std::vector<bool>& copied) {
  std::vector<bool> started(copied);
  for (const ass_image* image = images; image; image = image->next) {
    const TImageColour c = ColourOf(image->color);
    if (c.Opacity == 0 || image->w <= 0 || image->h <= 0) continue;
    const TClip clip = ClipOf(*image, frameWidth, frameHeight);
    if (clip.Empty()) continue;
    const uint32_t rgb = (static_cast<uint32_t>(c.R) << 16) | (static_cast<uint32_t>(c.G) << 8) |
                         static_cast<uint32_t>(c.B);
    const size_t index = PartHolding(overlay.Parts, clip);
    if (copied[index]) continue;
    const TTextOverlayPart& part = overlay.Parts[index];
    uint32_t* box = overlay.Pixels.data() + part.Offset;
    const bool first = !started[index];
    if (first) {
      ClearAround(box, part.Width, part.Height, clip.X0 - part.X, clip.Y0 - part.Y,
                  clip.X1 - part.X, clip.Y1 - part.Y);
      started[index] = true;
    }
    for (int y = clip.Y0; y < clip.Y1; ++y) {
      uint32_t* target = box + static_cast<size_t>(y - part.Y) * part.Width + (clip.X0 - part.X);
      const uint8_t* coverage = CoverageAt(*image, clip.X0, y);
      const int count = clip.X1 - clip.X0;
      if (first) {
        ComposeFirstRow(coverage, target, count, c, rgb);
        continue;
      }
      const int done = ComposeWide(coverage, target, count, c, rgb);
      ForEachCovered(coverage, done, count, [&](int x, int covered) {
        ComposePixel(target[x], Div255(covered * c.Opacity), c, rgb);
      });
    }
  }
  for (size_t i = 0; i < overlay.Parts.size(); ++i)
    if (!started[i])
      std::fill_n(overlay.Pixels.data() + overlay.Parts[i].Offset,
                  static_cast<size_t>(overlay.Parts[i].Width) * overlay.Parts[i].Height, 0u);
}

}  // namespace

void ComposeAssImages(const ass_image* images, int frameWidth, int frameHeight,
                      TTextOverlay& overlay, bool reuseLast) {
  TClip all{};
  size_t total = 0;
  std::vector<TTextOverlayPart> parts =
      OverlayParts(OverlayBoxes(images, frameWidth, frameHeight), all, total);
  std::vector<std::vector<TTextOverlaySource>> sources;
  std::vector<bool> whole;
  OverlaySources(images, frameWidth, frameHeight, parts, sources, whole);
  overlay.Spare.swap(overlay.Pixels);  // the pixels of before
  overlay.Pixels.resize(total);  // each part is cleared where its first image is not
  const std::vector<bool> copied = reuseLast ? CopyUnchangedParts(overlay, parts, sources, whole)
                                             : std::vector<bool>(parts.size(), false);
  for (size_t i = 0; i < parts.size(); ++i)
    if (!whole[i]) sources[i].clear();
  overlay.Parts = std::move(parts);
  overlay.Sources = std::move(sources);
  overlay.X = all.X0;
  overlay.Y = all.Y0;
  overlay.Width = all.X1 - all.X0;
  overlay.Height = all.Y1 - all.Y0;
  ComposeIntoParts(images, frameWidth, frameHeight, overlay, copied);
}
