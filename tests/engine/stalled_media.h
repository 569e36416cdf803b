#pragma once
// Media for the stall tests: clips a reader can play from the first byte on,
// and where in the media a given number of their bytes reaches. Used by the
// network and the memory-stream tests (the libraries must be loaded).

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "tests/support/make_media.h"

// 10 s, 160x120 25 fps H.264 (a keyframe each second), with 1 kHz AAC unless
// `sound` is false, as `container` (mp4, mkv or flv), laid out to be played
// as it arrives (an MP4 with its index first).
inline std::string StreamableClip10s(const std::string& container, bool sound = true) {
  std::string args =
      "-f lavfi -i testsrc=size=160x120:rate=25:duration=10 "
      "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=10 "
      "-c:v libx264 -preset ultrafast -g 25 -pix_fmt yuv420p -c:a aac -b:a 64k";
  if (!sound) args += " -an";
  if (container == "mp4") args += " -movflags +faststart";
  return MakeMedia(std::string("stream_10s") + (sound ? "" : "_silent") + "." + container, args);
}

inline std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The media time (µs from the media's start) up to which the first `bytes`
// bytes of `path` carry whole packets: the largest end (pts + duration) of a
// packet that lies inside them. -1 when the file cannot be read.
inline int64_t MediaTimeWithinBytes(const std::string& path, int64_t bytes) {
  AVFormatContext* ic = nullptr;
  if (slot::avformat_open_input(&ic, path.c_str(), nullptr, nullptr) < 0) return -1;
  int64_t end = -1;
  if (slot::avformat_find_stream_info(ic, nullptr) >= 0) {
    const int64_t start = ic->start_time != AV_NOPTS_VALUE ? ic->start_time : 0;
    AVPacket packet{};
    while (slot::av_read_frame(ic, &packet) >= 0) {
      const AVStream* stream = ic->streams[packet.stream_index];
      if (packet.pos >= 0 && packet.pos + packet.size <= bytes && packet.pts != AV_NOPTS_VALUE) {
        const double seconds = (packet.pts + packet.duration) * av_q2d(stream->time_base);
        const int64_t us = static_cast<int64_t>(seconds * 1000000.0) - start;
        if (us > end) end = us;
      }
      slot::av_packet_unref(&packet);
    }
  }
  slot::avformat_close_input(&ic);
  return end;
}
