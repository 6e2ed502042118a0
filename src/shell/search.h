// The quick search: the highlight goes to the first entry whose name begins
// with the letters typed.
#pragma once
#include <cstdint>

namespace shell {

// CmdSearch: the letters typed (a blank and every other character too) move
// the highlight to the first entry whose long name or DOS name begins with
// them, in either case; a letter that no entry's name continues with sounds
// the error tone and is not taken. Backspace takes back the last letter;
// Enter and Esc end the search; any other key ends it and is the list's,
// as if typed in the list.
void QuickSearch(uint8_t command);

}  // namespace shell
