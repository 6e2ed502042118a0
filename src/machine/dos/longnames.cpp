// The long-name service: a DOS path back to the host names behind it.
#include "machine/dos/dos_state.h"
#include "machine/pc/cp437.h"
#include "platform/dos.h"

namespace dos {

uint16_t GetLongName(std::string_view path, std::string& longName) {
  ExistingEntry existing;
  if (uint16_t error = Existing(path, existing)) return error;
  DosPath target;
  ParsePath(path, target);
  longName = {target.drive, ':', '\\'};
  const std::string relative = existing.entry.Relative();
  for (size_t start = 0; start < relative.size();) {
    const size_t end = std::min(relative.find('/', start), relative.size());
    if (start > 0) longName += '\\';
    longName += pc::Utf8ToCp437(std::string_view(relative).substr(start, end - start), '?');
    start = end + 1;
  }
  return 0;
}

}  // namespace dos
