// libFuzzer target: the terminal's key decoder over arbitrary input, fed
// whole, a byte at a time, and a byte at a time with time passing. Every key
// is a key word and every mouse report names a button, a notch and a cell
// that exist; a due Tick leaves nothing pending; and input that arrives in
// pieces without a pause decodes as it does whole.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "host/terminal/key_decoder.h"

namespace {

void ExpectKeyWords(const std::vector<uint16_t>& keys) {
  for (const uint16_t key : keys)
    if (key == 0) abort();
}

void ExpectMouseReports(const std::vector<host::MouseReport>& reports) {
  for (const host::MouseReport& r : reports) {
    if (r.button > 2 || r.column < 0 || r.row < 0) abort();
    if ((r.kind == host::MouseReport::Wheel) != (r.notches == 1 || r.notches == -1)) abort();
  }
}

// Resolves what is pending at nowMs; nothing may be left that is due.
void TickAt(host::KeyDecoder& decoder, uint64_t nowMs) {
  decoder.Tick(nowMs);
  const std::optional<uint64_t> due = decoder.Deadline();
  if (due && *due <= nowMs) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  constexpr uint64_t kEnd = 1'000'000;

  host::KeyDecoder whole(50);
  whole.Feed(bytes, 0);
  TickAt(whole, kEnd);
  const std::vector<uint16_t> wholeKeys = whole.TakeKeys();
  ExpectKeyWords(wholeKeys);
  const std::vector<host::MouseReport> wholeMouse = whole.TakeMouse();
  ExpectMouseReports(wholeMouse);

  host::KeyDecoder split(50);
  for (size_t i = 0; i < size; ++i) split.Feed(bytes.substr(i, 1), 0);
  TickAt(split, kEnd);
  const std::vector<uint16_t> splitKeys = split.TakeKeys();
  ExpectKeyWords(splitKeys);
  const std::vector<host::MouseReport> splitMouse = split.TakeMouse();
  ExpectMouseReports(splitMouse);
  // Answers longer than the decoder keeps are cut where they overflow,
  // which depends on the pieces.
  if (size <= 4096 && (splitKeys != wholeKeys || splitMouse != wholeMouse || !(split.Replies() == whole.Replies())))
    abort();

  // Bytes 20 ms apart, each with its Tick: an Esc waits 50 ms.
  host::KeyDecoder timed(50);
  for (size_t i = 0; i < size; ++i) {
    timed.Feed(bytes.substr(i, 1), 20 * i);
    TickAt(timed, 20 * i + uint8_t(bytes[i]) % 64);
    ExpectKeyWords(timed.TakeKeys());
    ExpectMouseReports(timed.TakeMouse());
  }
  TickAt(timed, kEnd);
  ExpectKeyWords(timed.TakeKeys());
  ExpectMouseReports(timed.TakeMouse());
  return 0;
}
