#pragma once
// Drawing libass's image lists (one coverage bitmap and one colour each):
// blended into a planar 4:2:0 picture, or composed into a 32-bit ARGB
// overlay that a renderer draws over the picture or that is blended into
// a 32-bit RGB picture. Both walk only the
// images' pixels that are covered and handle 16 pixels at a time where the
// processor has SSE2; the result does not depend on that.
//
// Threads: pure functions; whoever holds the images and the target calls
// them (TTextSubtitles under its lock).

#include <cstddef>
#include <cstdint>
#include <vector>

struct ass_image;
class TBlendUndo;

// Text subtitles composed for drawing over a picture, in the frame the
// overlay was rendered for: disjoint boxes (Parts; images that overlap share
// one, so a line at the top and one at the bottom are two small boxes, not
// one as tall as the picture), their pixels one after the other in Pixels
// (32-bit ARGB, straight alpha, Width per row from Offset), and the box
// around all of them (X, Y, Width, Height; Width 0 = nothing shown).
struct TTextOverlayPart {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  size_t Offset = 0;  // of its first pixel in Pixels
};
// One libass image a part was composed from, placed relative to the part.
struct TTextOverlaySource {
  const uint8_t* Bitmap = nullptr;
  int Width = 0, Height = 0, Stride = 0;
  uint32_t Color = 0;
  int DX = 0, DY = 0;
  bool operator==(const TTextOverlaySource&) const = default;
};
struct TTextOverlay {
  int X = 0;
  int Y = 0;
  int Width = 0;
  int Height = 0;
  std::vector<TTextOverlayPart> Parts;
  std::vector<uint32_t> Pixels;
  // Per part, the images it was composed from (empty: not to be reused),
  // and the pixels of the overlay before; ComposeAssImages's own.
  std::vector<std::vector<TTextOverlaySource>> Sources;
  std::vector<uint32_t> Spare;
};

// Blends one libass image list into a planar 4:2:0 picture (BT.601 limited
// range): each luma sample by its own coverage, each chroma sample by the
// mean coverage of its 2 x 2 block. Images are clipped to the picture.
void BlendAssImagesYUV420(const ass_image* images, uint8_t* const planes[], const int lineSizes[],
                          int width, int height);
// Keeps in `undo` the samples of a 4:2:0 picture that BlendAssImagesYUV420
// with the same arguments changes.
void KeepUnderAssImages(const ass_image* images, uint8_t* const planes[], const int lineSizes[],
                        int width, int height, TBlendUndo& undo);
// Composes one libass image list into `overlay` (cleared first): the
// images clipped to frameWidth x frameHeight, grouped into boxes where they
// overlap, "over" in straight alpha. With reuseLast (the images come from
// the render right after the one `overlay` was composed from, so libass's
// bitmaps of both are alive), a box made of the same bitmaps in the same
// places relative to it as a box of before (wholly inside the frame) is
// copied from it: a line that stays while another moves is not composed
// again.
void ComposeAssImages(const ass_image* images, int frameWidth, int frameHeight,
                      TTextOverlay& overlay, bool reuseLast = false);
// Blends `overlay` (straight alpha) onto opaque 32-bit RGB pixels (red in
// bits 16-23, green 8-15, blue 0-7; the top byte kept) of a picture
// width x height, `pitch` bytes per row, the overlay's frame placed at
// (x, y) in it: each channel round((picture * (255 - a) + text * a) / 255).
// Boxes are clipped to the picture.
void BlendTextOverlayRGB32(const TTextOverlay& overlay, uint8_t* pixels, int pitch, int width,
                           int height, int x, int y);
