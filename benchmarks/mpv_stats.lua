-- Loaded into the peer player by presentation_benchmark.sh: samples its
-- frame counters and A-V distance 50 times a second and writes, at the end
-- of the file, one line in the suite player's statistics format to stderr:
--   shown=<n> early_drops=<n> late_drops=<n> max_av_diff_ms=<x> mean_av_diff_ms=<x>
--   settled_max_av_diff_ms=<x> settled_mean_av_diff_ms=<x>
-- (settled: samples from one second after the first picture on).
local last_frame, vo_drops, decoder_drops = -1, 0, 0
local max_av, sum_av, samples = 0, 0, 0
local settled_max, settled_sum, settled_samples = 0, 0, 0
local first_picture_time = nil

local function sample()
  local frame = mp.get_property_number("estimated-frame-number")
  if frame == nil then return end
  if frame > last_frame then last_frame = frame end
  vo_drops = mp.get_property_number("frame-drop-count", vo_drops)
  decoder_drops = mp.get_property_number("decoder-frame-drop-count", decoder_drops)
  local av = mp.get_property_number("avsync")
  if av == nil then return end
  av = math.abs(av) * 1000
  first_picture_time = first_picture_time or mp.get_time()
  max_av = math.max(max_av, av); sum_av = sum_av + av; samples = samples + 1
  if mp.get_time() - first_picture_time >= 1 then
    settled_max = math.max(settled_max, av)
    settled_sum = settled_sum + av; settled_samples = settled_samples + 1
  end
end

mp.add_periodic_timer(0.02, sample)
mp.register_event("end-file", function()
  local function mean(sum, n) return n > 0 and sum / n or 0 end
  io.stderr:write(string.format(
    "shown=%d early_drops=%d late_drops=%d max_av_diff_ms=%.1f mean_av_diff_ms=%.1f " ..
    "settled_max_av_diff_ms=%.1f settled_mean_av_diff_ms=%.1f\n",
    math.max(last_frame + 1 - vo_drops - decoder_drops, 0), decoder_drops, vo_drops,
    max_av, mean(sum_av, samples), settled_max, mean(settled_sum, settled_samples)))
end)
