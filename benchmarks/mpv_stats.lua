-- Loaded into the peer player by presentation_benchmark.sh: samples its
-- frame counters and A-V distance 50 times a second and writes, at the end
-- of the file, one line in the suite player's statistics format to stderr:
--   shown=<n> early_drops=<n> late_drops=<n> max_av_diff_ms=<x> mean_av_diff_ms=<x>
--   settled_max_av_diff_ms=<x> settled_mean_av_diff_ms=<x> first_picture_ms=<x>
--   audio_starved=<n>
-- (settled: samples from one second after the first picture on;
-- first_picture_ms: from the start of the process, as the suite's player
-- counts it, so that the loading of the libraries before main counts too;
-- audio_starved: log messages that report an audio underrun, less the one
-- its null output logs when the sound ends).
local last_frame, vo_drops, decoder_drops = -1, 0, 0
local max_av, sum_av, samples = 0, 0, 0
local settled_max, settled_sum, settled_samples = 0, 0, 0
local first_picture_time = nil
local first_picture_age_ms = -1
local underruns = 0

-- Milliseconds since this process started (10 ms steps): the boot clock
-- against the process's start time in clock ticks (100 a second).
local function process_age_ms()
  local stat = io.open("/proc/self/stat"):read("*l")
  local after_name = stat:match("%) (.*)")
  local field, start_ticks = 3, nil
  for value in after_name:gmatch("%S+") do
    if field == 22 then start_ticks = tonumber(value) break end
    field = field + 1
  end
  local uptime = tonumber(io.open("/proc/uptime"):read("*l"):match("^(%S+)"))
  return (uptime - start_ticks / 100) * 1000
end

-- The message that the first picture is on screen.
mp.enable_messages("v")
mp.register_event("log-message", function(e)
  if first_picture_age_ms < 0 and e.text:find("first video frame after restart shown", 1, true) then
    first_picture_age_ms = process_age_ms()
  end
  if e.text:lower():find("underrun", 1, true) then underruns = underruns + 1 end
end)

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
    "settled_max_av_diff_ms=%.1f settled_mean_av_diff_ms=%.1f first_picture_ms=%.0f " ..
    "audio_starved=%d\n",
    math.max(last_frame + 1 - vo_drops - decoder_drops, 0), decoder_drops, vo_drops,
    max_av, mean(sum_av, samples), settled_max, mean(settled_sum, settled_samples),
    first_picture_age_ms, math.max(underruns - 1, 0)))
end)
