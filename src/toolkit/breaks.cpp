/*
 * Links the platform's break handler to the run that polls Pressed through one file-wide flag, so
 * two watches alive at once would share it.
 */
#include "toolkit/breaks.h"

#include "platform/keyboard.h"

namespace toolkit {
namespace {

bool BreakSeen = false;

void NoteBreak() { BreakSeen = true; }

}  // namespace

BreakWatch::BreakWatch() {
  BreakSeen = false;
  platform::SetBreakHandler(NoteBreak);
}

BreakWatch::~BreakWatch() {
  platform::SetBreakHandler(nullptr);
  if (!BreakSeen) return;
  while (platform::KeyPressed()) platform::ReadKey();
  BreakSeen = false;
}

bool BreakWatch::Pressed() const { return BreakSeen; }

}  // namespace toolkit
