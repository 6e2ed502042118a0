// Must not compile: the viewer may not see host/keys.h.
#include "host/keys.h"
