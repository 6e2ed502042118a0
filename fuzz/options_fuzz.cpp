// libFuzzer target: the command-line parsers of gifdesk and gifdesk-render
// over arbitrary arguments, NUL bytes between them. Every input either
// parses or is refused with a usage error.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> args;
  for (size_t start = 0; start <= text.size();) {
    const size_t end = std::min(text.find('\0', start), text.size());
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  try {
    const app::GifdeskOptions options = app::ParseGifdeskOptions(args);
    for (size_t i = 0; i < options.drives.size(); ++i)
      for (size_t j = 0; j < i; ++j)
        if (options.drives[i].first == options.drives[j].first) __builtin_trap();  // one folder per letter
    app::ChosenScreen(options, size % 2 == 0);
  } catch (const app::UsageError&) {
  }
  try {
    app::ParseRenderOptions(args);
  } catch (const app::UsageError&) {
  }
  return 0;
}
