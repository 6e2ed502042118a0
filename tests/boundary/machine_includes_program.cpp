// Must not compile: the machine may not see display/display.h.
#include "display/display.h"
