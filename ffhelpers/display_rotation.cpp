/*
 * Turns a stream's display matrix into a clockwise angle within one turn and warns about angles
 * far from a quarter turn.
 */
#include "ffhelpers/display_rotation.h"

#include <cmath>

#include "binding/av_format_slots.h"
#include "binding/av_util_slots.h"

double DisplayRotation(const AVStream* stream) {
  const uint8_t* matrix =
      slot::av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr);
  double theta = 0;
  // The library's angle is counterclockwise, hence the sign: 90 becomes -90, and the floor step
  // below lifts it to 270.
  if (matrix) theta = -slot::av_display_rotation_get(reinterpret_cast<const int32_t*>(matrix));
  // Angles within 0.9 degrees below a full turn count as 0.
  theta -= 360 * std::floor(theta / 360 + 0.0025);
  if (std::fabs(theta - 90 * std::round(theta / 90)) > 2)
    slot::av_log(nullptr, AV_LOG_WARNING,
                 "Odd rotation angle.\n"
                 "Please share a sample of this file with the FFmpeg developers "
                 "(ffmpeg-devel@ffmpeg.org) so that it can be supported.\n");
  return theta;
}
