/*
 * Appends square-wave samples to the caller's buffer while doneMs_ advances along the PC's clock;
 * Set first renders the old state up to the change, then switches, so calls must come in time
 * order.
 */
#include "host/window/tones.h"

namespace host {

void ToneRenderer::Render(uint64_t ms, std::vector<int16_t>& out) {
  if (ms <= doneMs_) return;
  // Both ends come from absolute times, so rounding never adds up: at 44100 Hz ten 1 ms steps give
  // 441 samples, not 440.
  const uint64_t from = SampleAt(doneMs_), to = SampleAt(ms);
  for (uint64_t s = from; s < to; ++s) {
    if (hertz_ == 0) {
      out.push_back(0);
      continue;
    }
    // Half periods counted from the tone's start: even ones high, odd ones low.
    const uint64_t half = (s - toneStart_) * 2 * hertz_ / uint64_t(rate_);
    out.push_back(half % 2 == 0 ? kAmplitude : int16_t(-kAmplitude));
  }
  doneMs_ = ms;
}

void ToneRenderer::Skip(uint64_t ms) {
  if (ms > doneMs_) doneMs_ = ms;
}

void ToneRenderer::Set(uint64_t ms, uint16_t hertz, std::vector<int16_t>& out) {
  Render(ms, out);
  if (hertz == hertz_) return;
  if (hertz_ != 0) lastToneEndMs_ = doneMs_;
  // Off at 100 ms and on at 101 ms adds 39 ms of silence; a direct change between two tones adds
  // none.
  if (hertz != 0 && hertz_ == 0 && lastToneEndMs_) {
    const uint64_t gap = doneMs_ - *lastToneEndMs_;
    if (gap < kMinimumGapMs) out.insert(out.end(), SampleAt(kMinimumGapMs - gap), int16_t(0));
  }
  hertz_ = hertz;
  toneStart_ = SampleAt(doneMs_);
}

}  // namespace host
