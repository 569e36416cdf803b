// TSDLOutput's display refresh (play thread, play lock held): which
// picture is due, late drops, subtitle expiry, and the display step that
// clears, draws the picture with its subtitle or the audio visualisation,
// and presents.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include <SDL2/SDL_render.h>

extern "C" {
#include <libswscale/swscale.h>
}

#include "binding/av_util_slots.h"
#include "binding/sdl2_slots.h"
#include "binding/sw_scale_slots.h"
#include "engine/decode/frame_queue.h"
#include "engine/open/video_state.h"
#include "engine/sync/clock.h"
#include "engine/sync/sync.h"
#include "logging/logger.h"
#include "platform/locks.h"
#include "sdlout/audio_visualisation.h"
#include "engine/video/display_rect.h"
#include "sdlout/sdl_output.h"
#include "sdlout/playback_output.h"
#include "sdlout/sdl_texture.h"
#include "sdlout/sdl_window_lock.h"

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

// A subtitle rectangle clamped to the subtitle's own area.
SDL_Rect ClampedRect(const AVSubtitleRect& rect, int width, int height) {
  // The corner is clamped first, so the room left for the size is never negative: in a subtitle
  // 720 wide, a rectangle at x 700 that is 40 wide becomes 20 wide.
  SDL_Rect r;
  r.x = std::clamp(rect.x, 0, width);
  r.y = std::clamp(rect.y, 0, height);
  r.w = std::clamp(rect.w, 0, width - r.x);
  r.h = std::clamp(rect.h, 0, height - r.y);
  return r;
}

}  // namespace

void TSDLOutput::RefreshVideo(TVideoState* is, double& remainingTime) {
  ServeScreenSwitch(is);
  if (switching_.load(kRelaxed)) return;
  FollowRealtimeInput(*is);

  if (!player_.DisableDisplay() && is->Display.ShowMode.load(kRelaxed) != smVideo &&
      is->Streams.AudioStream.load(kRelaxed)) {
    const double time = ClockNow();
    double& lastTime = playback_->LastVisualisationTime;
    if (is->Control.ForceRefresh.load(kRelaxed) || lastTime + kVisualisationInterval < time) {
      DisplayVideo(is);
      if (host_.CurrentVideoState() != is) return;
      lastTime = time;
    }
    remainingTime = std::min(remainingTime, lastTime + kVisualisationInterval - time);
  }

  if (is->Streams.VideoStream.load(kRelaxed)) {
    ShowWindowBeforeFirstPicture(is);
    if (host_.CurrentVideoState() != is) return;
    const bool advanced = host_.AdvancePictures(is, remainingTime);
    if (!player_.DisableDisplay() && is->Control.ForceRefresh.load(kRelaxed) &&
        is->Display.ShowMode.load(kRelaxed) == smVideo && is->PictureQueue.Shown.load(kRelaxed)) {
      DisplayVideo(is);
      if (host_.CurrentVideoState() != is) return;
    }
    if (advanced) host_.NotePictureShown(is);
  }

  host_.UpdatePosition();
  is->Control.ForceRefresh.store(false, kRelaxed);
}

void TSDLOutput::ExpireSubtitles(TVideoState* is) {
  TFrameQueue& queue = is->SubtitleFrameQueue;
  const double videoPts = is->VideoClk.Pts.load(kRelaxed);
  while (FrameQueueRemaining(queue) > 0) {
    if (host_.SubtitleIsCurrent(is, videoPts)) break;
    TFrameSlot* sp = FrameQueuePeek(queue);
    if (sp->Uploaded && playback_->SubtitleTexture) {
      for (unsigned i = 0; i < sp->Subtitle.num_rects; ++i) {
        const SDL_Rect r = ClampedRect(*sp->Subtitle.rects[i], sp->Width, sp->Height);
        if (r.w <= 0 || r.h <= 0) continue;
        void* pixels = nullptr;
        int pitch = 0;
        if (slot::SDL_LockTexture(playback_->SubtitleTexture, &r, &pixels, &pitch) == 0) {
          for (int y = 0; y < r.h; ++y)
            std::memset(static_cast<uint8_t*>(pixels) + static_cast<ptrdiff_t>(y) * pitch, 0,
                        static_cast<size_t>(r.w) * 4);
          slot::SDL_UnlockTexture(playback_->SubtitleTexture);
        }
      }
    }
    FrameQueueNext(queue);
  }
}

void TSDLOutput::ShowWindowBeforeFirstPicture(TVideoState* is) {
  if (player_.DisableDisplay() || ScreenHandle() || player_.ScreenWidth() <= 0 ||
      is->Display.ShowMode.load(kRelaxed) != smVideo || is->PictureQueue.Shown.load(kRelaxed) ||
      FrameQueueRemaining(is->PictureQueue) > 0)
    return;
  {
    std::unique_lock<TCriticalSection> display(display_lock_, std::try_to_lock);
    if (!display.owns_lock() || window_) return;
  }
  DisplayVideo(is, TDisplayContent::kBackgroundOnly);
}

void TSDLOutput::DisplayVideo(TVideoState* is, TDisplayContent content) {
  if (switching_.load(kRelaxed)) return;
  std::unique_lock<TCriticalSection> display(display_lock_, std::try_to_lock);
  if (!display.owns_lock()) return;
  if (!window_ || !renderer_) {
    display.unlock();
    if (OpenWindow(is) < 0) return;
    display.lock();
    if (!window_ || !renderer_) return;
  }
  // A pop-up draws in turn with other players' pumps and window changes.
  std::unique_lock<TCriticalSection> windows(SDLWindowLock(), std::defer_lock);
  if (own_window_) windows.lock();
  FollowDisplaySize_Locked(is);
  slot::SDL_SetRenderDrawColor(renderer_, background_color_.R, background_color_.G,
                               background_color_.B, 255);
  slot::SDL_RenderClear(renderer_);

  TFrameSlot* shown = nullptr;
  if (content == TDisplayContent::kBackgroundOnly) {
    // Nothing to draw yet.
  } else if (is->Streams.AudioStream.load(kRelaxed) &&
             is->Display.ShowMode.load(kRelaxed) != smVideo) {
    TAudioDisplayParams params;
    params.Renderer = renderer_;
    params.RenderLock = &render_lock_;
    params.Sender = &player_;
    params.WaveColor = wave_color_;
    params.SeparatorColor = separator_color_;
    params.LastAudioCallbackTime = host_.AudioCallbackTime();
    params.Now = slot::av_gettime_relative();
    DisplayAudio(*is, playback_->VisualisationTexture, params);
  } else if (is->Streams.VideoStream.load(kRelaxed)) {
    shown = DisplayImage(is);
  }
  {
    TLockGuard guard(host_.picture_lock_);
    host_.displayed_picture_ = shown;
  }
  {
    TLockGuard guard(render_lock_);
    presenter_.Present(renderer_);
  }
  if (shown) host_.NoteStartupStep(ssFirstPresent);
}

TFrameSlot* TSDLOutput::DisplayImage(TVideoState* is) {
  TFrameSlot* vp = FrameQueuePeekLast(is->PictureQueue);
  TFrameSlot* sp = nullptr;
  TSDLPlaybackOutput& output = *playback_;

  if (is->Streams.SubtitleStream.load(kRelaxed) &&
      FrameQueueRemaining(is->SubtitleFrameQueue) > 0) {
    sp = FrameQueuePeek(is->SubtitleFrameQueue);
    if (vp->Pts < sp->Pts + sp->Subtitle.start_display_time / 1000.0) {
      sp = nullptr;
    } else if (!sp->Uploaded) {
      if (!sp->Width || !sp->Height) {
        sp->Width = vp->Width;
        sp->Height = vp->Height;
      }
      if (ReallocTexture(output.SubtitleTexture, SDL_PIXELFORMAT_ARGB8888, sp->Width, sp->Height,
                         SDL_BLENDMODE_BLEND, true) < 0)
        return vp;
      for (unsigned i = 0; i < sp->Subtitle.num_rects; ++i) {
        const AVSubtitleRect& rect = *sp->Subtitle.rects[i];
        const SDL_Rect r = ClampedRect(rect, sp->Width, sp->Height);
        output.SubtitleScaler = slot::sws_getCachedContext(output.SubtitleScaler, r.w, r.h,
                                                           AV_PIX_FMT_PAL8, r.w, r.h,
                                                           AV_PIX_FMT_BGRA, 0, nullptr, nullptr,
                                                           nullptr);
        if (!output.SubtitleScaler) {
          GetLogger()->Log(&player_, llFatal, "Cannot initialize the conversion context");
          return vp;
        }
        void* pixels = nullptr;
        int pitch = 0;
        if (slot::SDL_LockTexture(output.SubtitleTexture, &r, &pixels, &pitch) == 0) {
          uint8_t* planes[4] = {static_cast<uint8_t*>(pixels), nullptr, nullptr, nullptr};
          int pitches[4] = {pitch, 0, 0, 0};
          slot::sws_scale(output.SubtitleScaler, rect.data, rect.linesize, 0, r.h, planes,
                          pitches);
          slot::SDL_UnlockTexture(output.SubtitleTexture);
        }
      }
      sp->Uploaded = 1;
    }
  }

  const float aspectSetting = AspectRatio();
  const int displayWidth = is->Display.Width.load(kRelaxed);
  const int displayHeight = is->Display.Height.load(kRelaxed);
  float ratio = 0.0f;
  if ((aspectSetting < 0 || std::isnan(aspectSetting)) && displayWidth && displayHeight)
    ratio = static_cast<float>(displayWidth) / static_cast<float>(displayHeight);
  else if (aspectSetting > 0)
    ratio = aspectSetting;
  TRect rect;
  CalculateDisplayRect(rect, 0, 0, ratio, vp->SampleAspectRatio, vp->Width, vp->Height,
                       displayHeight, displayWidth);

  const SDL_Rect target{rect.Left, rect.Top, rect.Right - rect.Left, rect.Bottom - rect.Top};
  // Straight into the window's surface: converted at every display, as the
  // surface was cleared; no texture to copy.
  const bool drawn = presenter_.DrawsIntoWindowSurface() &&
                     presenter_.DrawIntoWindowSurface(renderer_, vp->Frame, target,
                                                      host_.Options().SwsFlags, &player_);
  if (drawn) {
    if (!vp->Uploaded || vp->VerticalFlip) {
      TLockGuard guard(host_.picture_lock_);
      vp->Uploaded = 1;
      vp->VerticalFlip = false;
    }
  } else if (presenter_.Converting()) {
    // Converted at the display size (again after a resize); upright.
    if (!vp->Uploaded || !presenter_.Holds(output.PictureTexture, target.w, target.h)) {
      if (presenter_.Upload(renderer_, output.PictureTexture, vp->Frame, target.w, target.h,
                            host_.Options().SwsFlags, &player_) < 0)
        return vp;
      TLockGuard guard(host_.picture_lock_);
      vp->Uploaded = 1;
      vp->VerticalFlip = false;
    }
  } else if (!vp->Uploaded) {
    if (UploadTexture(output.PictureTexture, vp->Frame, output.PictureScaler) < 0) return vp;
    TLockGuard guard(host_.picture_lock_);
    vp->Uploaded = 1;
    vp->VerticalFlip = vp->Frame->linesize[0] < 0;
  }

  host_.NoteStartupStep(ssFirstUpload);
  {
    TLockGuard guard(rect_lock_);
    if (host_.display_rect_.Left != rect.Left || host_.display_rect_.Top != rect.Top ||
        host_.display_rect_.Right != rect.Right || host_.display_rect_.Bottom != rect.Bottom)
      host_.display_rect_ = rect;
  }

  if (player_.OnVideoRender.Assigned()) player_.OnVideoRender(&player_);

  if (!drawn) {
    MatchScaleModeToSize(output.PictureTexture, target.w, target.h);
    slot::SDL_RenderCopyEx(renderer_, output.PictureTexture, nullptr, &target, 0, nullptr,
                           vp->VerticalFlip ? SDL_FLIP_VERTICAL : SDL_FLIP_NONE);
  }
  if (sp) slot::SDL_RenderCopy(renderer_, output.SubtitleTexture, nullptr, &target);
  DrawTextSubtitles(is, *vp, target.x, target.y, target.w, target.h, drawn);
  return vp;
}
