// Tagged viewing and the slide show: every tagged picture in list order,
// with the browser screen saved once for the whole run.
#pragma once
#include <cstdint>

namespace shell {

// Milliseconds each picture of the slide show stays.
constexpr uint32_t SlideDelay = 10000;

// CmdViewTagged: a key after each picture; Esc stops, 'D' or 'd' deletes
// the picture just seen.
void ViewTagged(uint8_t command);
// CmdSlideShow: each picture for SlideDelay; Esc or a break stops it.
void SlideShow(uint8_t command);

}  // namespace shell
