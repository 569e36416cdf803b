// Plays a media file without any window: the bitmap player hands every
// picture over as a bitmap on this (the main) thread. Writes the first
// picture to a PPM file, prints how many pictures came and exits at the end.
//   bitmap_example FILE OUT.ppm

#include <cstdio>
#include <fstream>
#include <string>

#include <mediasuite/bitmap_player.h>

// Writes a 24- or 32-bit bitmap (B, G, R (, A) bytes, rows top-down) as PPM.
static bool WritePpm(const TBitmap& bitmap, const std::string& path) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << bitmap.Width() << " " << bitmap.Height() << "\n255\n";
  const int bytes = PixelFormatBytes(bitmap.PixelFormat());
  for (int y = 0; y < bitmap.Height(); ++y) {
    const uint8_t* pixel = bitmap.ScanLine(y);
    for (int x = 0; x < bitmap.Width(); ++x, pixel += bytes) {
      const char rgb[3] = {static_cast<char>(pixel[2]), static_cast<char>(pixel[1]),
                           static_cast<char>(pixel[0])};
      out.write(rgb, 3);
    }
  }
  return static_cast<bool>(out);
}

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  // The display events come to this thread while it serves the suite's
  // main-thread queue (WaitWhileServing below).
  InitMainThread();
  DIRUzurad player;
  player.SetEndAction(eaStop);
  int pictures = 0;
  bool saved = false;
  int status = -1;
  player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap* bitmap, float, int64_t) {
    // The bitmap is the player's and valid only during the handler.
    if (pictures++ == 0) saved = WritePpm(*bitmap, argv[2]);
  };
  player.OnState = [&](TFFBasePlayer*, TPlayState state) {
    if (state == psStop && status < 0) status = 0;
  };
  player.OnOpenFailed = [&](TFFBasePlayer*) { status = 1; };
  if (!player.LoadAVLib("") || !player.Open(argv[1], false)) {
    std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
    return 1;
  }
  WaitWhileServing([&] { return status >= 0; });
  if (status != 0) {
    std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
    return status;
  }
  std::printf("pictures: %d\n", pictures);
  return saved ? 0 : 1;
}
