#include <stdexcept>

#include "app/options.h"
#include "app/run.h"
#include "host/headless/script.h"

namespace app {
namespace {

// The length of the well-formed UTF-8 sequence of two or more bytes at the
// start of text (no overlong form, no surrogate, nothing past U+10FFFF),
// 0 when there is none.
size_t Utf8SequenceLength(std::string_view text) {
  const auto byte = [&text](size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || text.size() < length) return 0;
  for (size_t i = 1; i < length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  const unsigned char second = byte(1);
  if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) || (lead == 0xF0 && second < 0x90) ||
      (lead == 0xF4 && second >= 0x90))
    return 0;
  if (lead == 0xC2 && second < 0xA0) return 0;  // U+0080 to U+009F, the C1 controls
  return length;
}

void AppendEscaped(std::string& out, unsigned char byte) {
  constexpr char kHex[] = "0123456789ABCDEF";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 0x0F];
}

int Fail(std::ostream& err, std::string_view command, const std::exception& error, int status) {
  err << command << ": " << ForTerminal(error.what()) << '\n';
  return status;
}

}  // namespace

std::string ForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    size_t length = byte >= 0x20 && byte < 0x7F ? 1 : Utf8SequenceLength(text);
    if (length == 0) {
      AppendEscaped(out, byte);
      length = 1;
    } else {
      out += text.substr(0, length);
    }
    text.remove_prefix(length);
  }
  return out;
}

int Guarded(std::ostream& err, std::string_view command, const std::function<int()>& work) {
  try {
    return work();
  } catch (const UsageError& e) {
    return Fail(err, command, e, 2);
  } catch (const std::invalid_argument& e) {  // an unknown adapter
    return Fail(err, command, e, 2);
  } catch (const host::ScriptError& e) {
    return Fail(err, command, e, 2);
  } catch (const std::exception& e) {
    // Must stay last: as the base class it would catch the others first.
    return Fail(err, command, e, 1);
  }
}

}  // namespace app
