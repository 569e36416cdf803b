#pragma once
// Identities of the twelve run-time libraries and sets of them.
// The numeric order is the load order and the unload order; an id is also the
// bit number of the library in a TLibraries mask.

#include <cstdint>

enum TLibraryId : int {
  libAVUtil = 0,
  libSWScale,
  libSWResample,
  libAVCodec,
  libAVFormat,
  libAVFilter,
  libAVDevice,
  libMSVCRT,
  libSDL2,
  libSoundTouch,
  libMFX,
  libASS,  // text subtitle rendering; optional
};

constexpr int kLibraryCount = 12;

// A set of libraries stored as a 16-bit mask (bit n = id n).
class TLibraries {
 public:
  constexpr TLibraries() = default;
  constexpr explicit TLibraries(uint16_t mask) : mask_(mask) {}
  constexpr TLibraries(std::initializer_list<TLibraryId> ids) {
    for (TLibraryId id : ids) mask_ |= static_cast<uint16_t>(1u << id);
  }
  constexpr bool Contains(TLibraryId id) const { return (mask_ >> id) & 1u; }
  constexpr bool Empty() const { return mask_ == 0; }
  constexpr uint16_t Mask() const { return mask_; }

 private:
  uint16_t mask_ = 0;
};

constexpr TLibraries AllLibraries{0x0FFF};
constexpr TLibraries DecoderLibraries{0x00BF};
constexpr TLibraries PlayerLibraries{0x01FF};
