// The processor's maskable-interrupt flag.
#pragma once

namespace platform {

void DisableInterrupts();  // CLI
void EnableInterrupts();   // STI

}  // namespace platform
