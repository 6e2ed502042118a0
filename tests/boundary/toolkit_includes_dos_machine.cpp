// Must not compile: the toolkit may not see machine/dos/names.h.
#include "machine/dos/names.h"
