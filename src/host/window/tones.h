// The PC speaker as audio samples: a square wave at each tone's frequency for
// exactly its length, laid out on the PC's clock.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace host {

class ToneRenderer {
 public:
  static constexpr int16_t kAmplitude = 6000;
  // A tone that starts less than this after the previous one ended is
  // preceded by silence up to this length, so that two beeps in a row (off and
  // on again within a millisecond) are heard as two. Later audio moves on by
  // the silence added; the tones keep their lengths.
  static constexpr uint32_t kMinimumGapMs = 40;

  explicit ToneRenderer(int sampleRate) : rate_(sampleRate) {}

  // The speaker from time ms on: hertz, or 0 for off. Appends the samples up
  // to ms first. Times never go back.
  void Set(uint64_t ms, uint16_t hertz, std::vector<int16_t>& out);
  // Appends the samples from where the last call ended up to ms.
  void Render(uint64_t ms, std::vector<int16_t>& out);
  // Moves on to ms without samples: silence that need not be played.
  void Skip(uint64_t ms);
  bool Sounding() const { return hertz_ != 0; }

 private:
  uint64_t SampleAt(uint64_t ms) const { return ms * uint64_t(rate_) / 1000; }

  int rate_;
  uint64_t doneMs_ = 0;
  uint16_t hertz_ = 0;
  uint64_t toneStart_ = 0;  // sample at which the current tone began
  std::optional<uint64_t> lastToneEndMs_;
};

}  // namespace host
