// Must not compile: the display may not see machine/pc/pc_state.h.
#include "machine/pc/pc_state.h"
