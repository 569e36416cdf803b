#pragma once
// A clip with a bitmap (DVD) subtitle: 4 s of a blue 320 x 240 picture with
// a 1 kHz tone, and a white box as subtitle from 1 s to 2 s. The subtitle is
// encoded by the codec library's DVD subtitle encoder (the command-line
// tool cannot turn text into bitmap subtitles). Needs the player libraries
// bound and TEST_BINARY_DIR.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "binding/av_codec_slots.h"
#include "binding/av_format_slots.h"
#include "tests/support/make_media.h"

namespace subtitle_clip {

inline constexpr int kWidth = 320, kHeight = 240;
// The subtitle: a white box, shown from 1 s to 2 s.
inline constexpr int kBoxX = 100, kBoxY = 150, kBoxW = 120, kBoxH = 40;
inline constexpr int kShowMs = 1000, kHideMs = 2000;

// Writes a Matroska file with one DVD subtitle stream holding the box,
// encoded by the codec library's DVD subtitle encoder (the command-line
// tool cannot turn text into bitmap subtitles). True on success.
inline bool WriteSubtitleTrack(const std::string& path) {
  const AVCodec* codec = slot::avcodec_find_encoder(AV_CODEC_ID_DVD_SUBTITLE);
  if (!codec) return false;
  AVCodecContext* encoder = slot::avcodec_alloc_context3(codec);
  AVFormatContext* output = nullptr;
  bool ok = false;
  if (encoder &&
      slot::avformat_alloc_output_context2(&output, nullptr, "matroska", path.c_str()) >= 0) {
    encoder->width = kWidth;
    encoder->height = kHeight;
    encoder->time_base = AVRational{1, 1000};
    AVStream* stream = slot::avformat_new_stream(output, nullptr);
    if (stream && slot::avcodec_open2(encoder, codec, nullptr) >= 0 &&
        slot::avcodec_parameters_from_context(stream->codecpar, encoder) >= 0) {
      stream->time_base = AVRational{1, 1000};
      if (slot::avio_open(&output->pb, path.c_str(), AVIO_FLAG_WRITE) >= 0 &&
          slot::avformat_write_header(output, nullptr) >= 0) {
        std::vector<uint8_t> pixels(kBoxW * kBoxH, 1);
        uint32_t palette[4] = {0x00000000, 0xFFFFFFFF, 0xFF000000, 0xFF808080};
        AVSubtitleRect rect{};
        rect.x = kBoxX;
        rect.y = kBoxY;
        rect.w = kBoxW;
        rect.h = kBoxH;
        rect.nb_colors = 4;
        rect.type = SUBTITLE_BITMAP;
        rect.data[0] = pixels.data();
        rect.linesize[0] = kBoxW;
        rect.data[1] = reinterpret_cast<uint8_t*>(palette);
        AVSubtitleRect* rects[1] = {&rect};
        AVSubtitle subtitle{};
        subtitle.start_display_time = 0;
        subtitle.end_display_time = kHideMs - kShowMs;
        subtitle.num_rects = 1;
        subtitle.rects = rects;
        subtitle.pts = static_cast<int64_t>(kShowMs) * 1000;
        std::vector<uint8_t> buffer(1 << 16);
        const int size = slot::avcodec_encode_subtitle(encoder, buffer.data(),
                                                       static_cast<int>(buffer.size()), &subtitle);
        AVPacket packet{};
        packet.data = buffer.data();
        packet.size = size;
        packet.pts = packet.dts = kShowMs;
        packet.duration = kHideMs - kShowMs;
        packet.stream_index = 0;
        ok = size > 0 && slot::av_interleaved_write_frame(output, &packet) >= 0 &&
             slot::av_write_trailer(output) >= 0;
      }
      slot::avio_closep(&output->pb);
    }
  }
  if (output) slot::avformat_free_context(output);
  slot::avcodec_free_context(&encoder);
  return ok;
}

// 4 s of a blue 320 x 240 picture with the subtitle track; "" on failure.
inline std::string SubtitleClip() {
  const std::string video = MakeMedia(
      "subtitle_video.mkv",
      "-f lavfi -i color=c=blue:s=320x240:r=25:d=4 "
      "-f lavfi -i sine=frequency=1000:sample_rate=44100:duration=4 "
      "-c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a pcm_s16le");
  const std::string media = std::string(TEST_BINARY_DIR) + "/util_media/";
  if (std::filesystem::exists(media + "subtitle_clip.mkv")) return media + "subtitle_clip.mkv";
  const std::string track = media + "subtitle_track_" + std::to_string(::getpid()) + ".mkv";
  if (video.empty() || !WriteSubtitleTrack(track)) return "";
  return MakeMedia("subtitle_clip.mkv",
                   "-i '" + video + "' -i '" + track + "' -map 0 -map 1 -c copy");
}

}  // namespace subtitle_clip
