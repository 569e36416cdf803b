#pragma once
// Fixture of the engine tests that need the media libraries: loads them
// through the suite's loader and re-initialises the flush packet, as an open
// does.

#include <gtest/gtest.h>

#include "binding/library_loader.h"
#include "engine/read/flush_packet.h"

class EngineLibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
    InitFlushPacket();
  }
};
