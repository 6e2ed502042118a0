/*
 * Latches Esc and breaks in two file-wide flags, so watches must not overlap: a second one would
 * clear the first's flags and, on ending, remove the handler.
 */
#include "toolkit/typeahead.h"

#include "platform/keyboard.h"

namespace toolkit {
namespace {

constexpr uint8_t EscCharacter = 27;

bool StopSeen = false;
bool BreakSeen = false;

void NoteBreak() { BreakSeen = StopSeen = true; }

// Esc, or the key word a break leaves (the handler has noted the break).
void NoteKey(uint16_t key) {
  // The low byte is the character; the scan code above it is ignored.
  if (uint8_t(key) == EscCharacter) StopSeen = true;
}

}  // namespace

void DropTypedAhead() {
  while (platform::KeyPressed()) platform::ReadKey();
}

RunWatch::RunWatch() {
  BreakSeen = StopSeen = false;
  platform::SetBreakHandler(NoteBreak);
}

RunWatch::~RunWatch() {
  // Drained before the handler goes, and the flags are cleared last, so a break noted meanwhile
  // does not linger.
  DropTypedAhead();
  platform::SetBreakHandler(nullptr);
  BreakSeen = StopSeen = false;
}

bool RunWatch::Stopped() {
  while (platform::KeyPressed()) NoteKey(platform::ReadKey());
  // Stays true on later calls, though the Esc itself was taken.
  return StopSeen;
}

bool RunWatch::BreakCame() const { return BreakSeen; }

uint16_t RunWatch::ReadKey() {
  const uint16_t key = platform::ReadKey();
  NoteKey(key);
  return key;
}

}  // namespace toolkit
