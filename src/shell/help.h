// The browser's help: the keys and what they do, in a framed window over
// the list.
#pragma once

namespace shell {

// The list's help hook (F1): shows the window until any key, then puts the
// screen back as it was.
void ShowHelp();

}  // namespace shell
