#pragma once
// Shared pieces of the util tests that need the media libraries: a fixture
// that loads them, media made with the ffmpeg command-line tool, and an
// opened input.

#include <gtest/gtest.h>
#include <string>

#include "binding/av_format_slots.h"
#include "binding/library_loader.h"
#include "tests/support/make_media.h"

// Loads the player's libraries (through the suite's loader) before each test.
class LibrariesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(FFLoader().LoadLibs(PlayerLibraries)) << FFLoader().LastErrorMessage();
  }
};

// An input opened and probed through the slots; closed on destruction.
class TestInput {
 public:
  explicit TestInput(const std::string& path) {
    if (slot::avformat_open_input(&ctx_, path.c_str(), nullptr, nullptr) < 0) return;
    if (slot::avformat_find_stream_info(ctx_, nullptr) < 0) slot::avformat_close_input(&ctx_);
  }
  ~TestInput() {
    if (ctx_) slot::avformat_close_input(&ctx_);
  }
  TestInput(const TestInput&) = delete;
  TestInput& operator=(const TestInput&) = delete;

  AVFormatContext* get() const { return ctx_; }
  // The first stream of type, or nullptr.
  AVStream* StreamOf(AVMediaType type) const {
    for (unsigned i = 0; ctx_ && i < ctx_->nb_streams; ++i)
      if (ctx_->streams[i]->codecpar->codec_type == type) return ctx_->streams[i];
    return nullptr;
  }

 private:
  AVFormatContext* ctx_ = nullptr;
};
