#include "platform/base_component.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <xmmintrin.h>

namespace {

uint16_t ReadControlWord() {
  uint16_t cw;
  asm volatile("fnstcw %0" : "=m"(cw));
  return cw;
}

void WriteControlWord(uint16_t cw) { asm volatile("fldcw %0" : : "m"(cw)); }

TEST(BaseComponent, DefaultsAtCreation) {
  TFFBaseComponent component;
  EXPECT_EQ(component.About(), "");
  EXPECT_EQ(component.Version(), "7.0");
  EXPECT_EQ(component.Timeout(), 30000);
  EXPECT_EQ(component.SecondaryTimeout(), 30000);
  EXPECT_EQ(component.Name(), "");
  EXPECT_EQ(component.ClassName(), "TFFBaseComponent");
}

// The only test in this program that calls MaskFPUExceptions: the first call
// of the process acts, later ones do not.
TEST(BaseComponent, MaskFPUExceptionsActsOnFirstCallOnly) {
  const uint16_t saved_cw = ReadControlWord();
  const unsigned saved_csr = _mm_getcsr();
  WriteControlWord(0x027F);              // double precision, all x87 exceptions masked
  _mm_setcsr(saved_csr & ~0x1F80u);      // all SSE exceptions unmasked
  TFFBaseComponent::MaskFPUExceptions();
  const uint16_t first_cw = ReadControlWord();
  const unsigned first_csr = _mm_getcsr();

  WriteControlWord(0x027F);
  TFFBaseComponent::MaskFPUExceptions();
  const uint16_t second_cw = ReadControlWord();

  WriteControlWord(saved_cw);
  _mm_setcsr(saved_csr);
  // Bit 6 of the control word is reserved and reads back as 1.
  EXPECT_EQ(first_cw & ~0x0040u, 0x133Fu);
  EXPECT_EQ(first_csr & 0x1F80u, 0x1F80u);
  EXPECT_EQ(second_cw, 0x027F);
}

}  // namespace
