// Must be refused: a relative include walks out of the folders a layer sees.
#include "../../src/machine/pc/pc_state.h"
