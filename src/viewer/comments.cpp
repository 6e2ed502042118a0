// Comment extensions: their text gathered into lines while the file is read,
// and shown on a cleared screen after the picture.
#include "viewer/comments.h"

#include <new>

#include "display/display.h"
#include "platform/codepage.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "viewer/gif_stream.h"
#include "viewer/view.h"

namespace viewer {

namespace {

constexpr uint8_t CarriageReturn = 13;
constexpr uint8_t LineFeed = 10;
constexpr uint8_t EnterKey = 13;
constexpr uint8_t EscKey = 27;

// A line that is UTF-8 text with a character beyond ASCII, as today's tools
// write comments, in code page 437: each character as its byte, '?' where it
// has none (a character cut off by the gathering's limit dropped). Any other
// line is taken as code page 437 already, as DOS programs wrote it.
std::string InCodePage(const std::string& line) {
  std::string text;
  bool beyondAscii = false;
  for (std::string_view rest = line; !rest.empty();) {
    const platform::Utf8Character c = platform::FirstUtf8Character(rest);
    if (c.Length == 0 && line.size() >= PendingLineLimit) break;
    if (c.Code == 0) return line;
    beyondAscii = beyondAscii || c.Code >= 0x80;
    const uint8_t byte = platform::Cp437Of(c.Code);
    text.push_back(byte != 0 ? char(byte) : '?');
    rest.remove_prefix(c.Length);
  }
  return beyondAscii ? text : line;
}

// A failed allocation, or a spent budget, loses this line only.
void AppendLine(const std::string& pending) {
  if (CommentLines.size() >= CommentLineBudget) return;
  try {
    CommentLines.push_back(CommentLine{InCodePage(pending).substr(0, CommentLineLimit)});
  } catch (const std::bad_alloc&) {
  }
}

bool EndsCommentWait(uint16_t key) {
  const uint8_t character = uint8_t(key);
  const uint8_t scan = uint8_t(key >> 8);
  return character == EnterKey || character == EscKey || key == BreakKeyWord || (scan >= 0xED && scan <= 0xEF);
}

}  // namespace

// A line ends at a carriage return, a line feed, or the pair of them (a pair
// split between sub-blocks too); the text left at the end of the comment is
// its last line.
void ReadComment() {
  std::string pending;
  pending.reserve(PendingLineLimit);
  bool afterReturn = false;
  SubBlock block;
  while (ReadSubBlock(block)) {
    for (uint16_t i = 1; i <= block[0]; ++i) {
      const uint8_t byte = block[i];
      if (byte == CarriageReturn || (byte == LineFeed && !afterReturn)) {
        AppendLine(pending);
        pending.clear();
      } else if (byte >= 32 && pending.size() < PendingLineLimit) {
        pending.push_back(char(byte));
      }
      afterReturn = byte == CarriageReturn;
    }
  }
  if (!pending.empty()) AppendLine(pending);
}

void ShowComments() {
  toolkit::ClearWindow();
  display::LoadTextColors(CurrentMode);
  for (const CommentLine& line : CommentLines) toolkit::WriteLine(line.Text);
  // The read with the toolkit's mouse support, so that a button ends the wait too.
  while (!EndsCommentWait(toolkit::ReadKeyOrMouse())) {
  }
}

}  // namespace viewer
