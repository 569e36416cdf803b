// Plays bytes the application serves itself: the file is read into memory
// and the player reads it through the memory-access adapter's events
// ("memory:<handle>" URL), here without any window (bitmap player). Prints
// how many bytes were served and how many pictures came, exits at the end.
//   memory_example FILE

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <mediasuite/bitmap_player.h>
#include <mediasuite/memory_access.h>

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  if (bytes.empty()) return 1;

  InitMainThread();
  DIRUzurad player;
  if (!player.LoadAVLib("")) {
    std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
    return 1;
  }
  // The "memory" scheme needs the format library, loaded just above.
  if (!RegisterMemoryProtocol(true)) return 1;

  // The adapter's events run on this thread (it serves the main-thread
  // queue below) while the player's read thread waits for them.
  TMemoryAccessAdapter adapter;
  int64_t position = 0;
  int64_t served = 0;
  adapter.OnOpen = [&](TCustomEventStream*, void*, const std::string&, int) {
    position = 0;
    return true;
  };
  adapter.OnRead = [&](TCustomEventStream*, void* buffer, int count) {
    const int64_t left = static_cast<int64_t>(bytes.size()) - position;
    const int n = static_cast<int>(std::min<int64_t>(count, std::max<int64_t>(left, 0)));
    std::copy_n(bytes.data() + position, n, static_cast<char*>(buffer));
    position += n;
    served += n;
    return n;  // 0 at the end
  };
  adapter.OnSeek = [&](TCustomEventStream*, int64_t offset, TSeekOrigin origin) -> int64_t {
    const int64_t base = origin == soBeginning ? 0
                         : origin == soCurrent ? position
                                               : static_cast<int64_t>(bytes.size());
    if (base + offset < 0) return -1;
    return position = base + offset;
  };

  int pictures = 0;
  int status = -1;
  player.SetEndAction(eaStop);
  player.OnDisplayVideo = [&](TFFBasePlayer*, TBitmap*, float, int64_t) { ++pictures; };
  player.OnState = [&](TFFBasePlayer*, TPlayState state) {
    if (state == psStop && status < 0) status = 0;
  };
  player.OnOpenFailed = [&](TFFBasePlayer*) { status = 1; };
  const std::string url = "memory:" + std::to_string(adapter.EventStream()->Handle());
  if (!player.Open(url, false)) {
    std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
    return 1;
  }
  WaitWhileServing([&] { return status >= 0; });
  if (status != 0) {
    std::fprintf(stderr, "%s\n", player.LastErrorMessage().c_str());
    return status;
  }
  std::printf("bytes served: %lld, pictures: %d\n", static_cast<long long>(served), pictures);
  return pictures > 0 ? 0 : 1;
}
