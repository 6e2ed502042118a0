/*
 * Sounds the error tone and returns once it has ended.
 */
#include "toolkit/errors.h"

#include "platform/sound.h"
#include "platform/timer.h"

namespace toolkit {

void ErrorTone() {
  platform::SoundOn(700);
  platform::Delay(100);
  platform::SoundOff();
}

}  // namespace toolkit
