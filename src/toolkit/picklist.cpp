/*
 * Runs a modal list on the text screen: Process draws the list, takes one command, carries it out
 * and draws again until a command ends the loop. NextCommand takes fed commands first, then a fed
 * key, then real input; keys become commands through the command processor, mouse events through
 * MouseCommand. Item numbers count from 1, with 0 for none, in current_, first_ and blockStart_.
 * Moves and removals end in KeepCurrentShown, which keeps first_ at the top of a column with the
 * highlight in view.
 */
#include "toolkit/picklist.h"

#include <algorithm>
#include <utility>

#include "platform/bios.h"
#include "toolkit/errors.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"

namespace toolkit {

namespace {

// The scroll bar's arrows, track and slider.
constexpr uint8_t ArrowUp = 0x1E, ArrowDown = 0x1F, Track = 0xB0, SliderMark = 0xDB;

constexpr uint16_t EnterKey = 0x1C0D;
constexpr int WheelItems = 3;

// Tag and block commands have no entry here, so a multiple-choice list that wants them on the
// keyboard needs a table of its own.
constexpr uint8_t PickKeyTable[] = {
    3, 0,  0x48,    CmdUp,   3,  0,         0x50, CmdDown,  3, 0, 0x49, CmdPageUp,    3, 0, 0x51, CmdPageDown,
    3, 0,  0x4B,    CmdLeft, 3,  0,         0x4D, CmdRight, 3, 0, 0x47, CmdFirstItem, 3, 0, 0x4F, CmdLastItem,
    2, 27, CmdExit, 2,       13, CmdSelect, 0,
};

// INT 10h AH=01h with bit 5 of the start line set turns the cursor off. The old shape is lost, so
// Process reads it beforehand.
void HideCursor() {
  platform::Regs regs;
  regs.ax = 0x0100;
  regs.cx = 0x2000;
  platform::Int10(regs);
}

}  // namespace

const CommandProcessor& DefaultPickKeys() {
  static const CommandProcessor keys(PickKeyTable);
  return keys;
}

// Keeps a pointer, so the processor must outlive the list. The default one is a function-local
// static and does.
PickList::PickList(const CommandProcessor& commands) : commands_(&commands) {}

void PickList::SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  left_ = left;
  top_ = top;
  right_ = right;
  bottom_ = bottom;
}

void PickList::SetMultipleChoice(uint8_t taggedMarker, uint8_t untaggedMarker) {
  multipleChoice_ = true;
  taggedMarker_ = taggedMarker;
  untaggedMarker_ = untaggedMarker;
}

// An automatic width for columns 2 to 79 is 78 - 2 = 76, or 75 with markers. The floor of 1 keeps
// CellWidth, a divisor elsewhere, above zero.
uint16_t PickList::TextWidth() const {
  if (itemWidth_ != 0) return itemWidth_;
  int width = right_ - left_ + 1 - 2 - (multipleChoice_ ? 1 : 0);
  return uint16_t(std::max(width, 1));
}

// One blank, the marker column with multiple choice, the text, one blank.
uint16_t PickList::CellWidth() const { return uint16_t(TextWidth() + 2 + (multipleChoice_ ? 1 : 0)); }

// With an item width of 12 and no markers a cell takes 14, so 78 columns show 5 and leave 8 blank
// at the right.
uint16_t PickList::ColumnsShown() const { return uint16_t(std::max(1, (right_ - left_ + 1) / CellWidth())); }

// The mask drops bit 8, the font flag, which would otherwise hide mode 7.
uint8_t PickList::Attr(const ColorPair& pair) const {
  return (Screen.CurrentMode & 0xFF) == 7 ? pair.Mono : pair.Color;
}

void PickList::GotError(uint16_t code) {
  lastError_ = code;
  ErrorTone();
}

// Numbers are 16-bit and NextTagged returns Count() + 1, so the vector may hold at most 65534
// items.
void PickList::SetItems(std::vector<PickItem> items) {
  items_ = std::move(items);
  current_ = items_.empty() ? 0 : 1;
  first_ = 1;
  blockStart_ = 0;
}

// The highlight keeps its number, so the following item slides under it; removing the last item
// moves it up one, and emptying the list makes it 0. A block start at 5 becomes 4 when item 3
// goes, and 0 when item 5 goes.
void PickList::RemoveItem(uint16_t n) {
  if (!Valid(n)) return;
  items_.erase(items_.begin() + (n - 1));
  if (blockStart_ >= n) blockStart_ = blockStart_ == n ? 0 : uint16_t(blockStart_ - 1);
  if (current_ > Count()) current_ = Count();
  KeepCurrentShown();
}

// As RemoveItem for each number from the highest down: the highlight keeps
// its number unless the list ends before it; a block start that goes is
// forgotten, one behind removed items moves up with its item.
void PickList::RemoveItems(std::span<const uint16_t> numbers) {
  size_t kept = 0, removedBelowBlock = 0;
  // Walks the ascending numbers alongside the items. Zeros, duplicates and numbers past the end
  // match nothing further and do no harm.
  auto removed = numbers.begin();
  for (size_t i = 0; i < items_.size(); ++i) {
    const size_t n = i + 1;
    while (removed != numbers.end() && *removed < n) ++removed;
    if (removed != numbers.end() && *removed == n) {
      if (n < blockStart_) ++removedBelowBlock;
      if (n == blockStart_) blockStart_ = 0;
      continue;
    }
    // Skips moving an item onto itself, which could lose its text.
    if (kept != i) items_[kept] = std::move(items_[i]);
    ++kept;
  }
  items_.resize(kept);
  // Applied after the loop, because the comparisons above need the old number. With 2 and 4
  // removed, a start at 5 becomes 3.
  if (blockStart_ != 0) blockStart_ = uint16_t(blockStart_ - removedBelowBlock);
  if (current_ > Count()) current_ = Count();
  KeepCurrentShown();
}

void PickList::SetCurrent(uint16_t n) {
  if (!Valid(n)) return;
  current_ = n;
  KeepCurrentShown();
}

bool PickList::IsTagged(uint16_t n) const { return Valid(n) && items_[n - 1].Tagged; }

void PickList::Tag(uint16_t n) {
  if (Valid(n) && items_[n - 1].Taggable) items_[n - 1].Tagged = true;
}

void PickList::Untag(uint16_t n) {
  if (Valid(n)) items_[n - 1].Tagged = false;
}

// Also takes 0, from a right click on no item: IsTagged is false and Tag ignores it.
void PickList::Toggle(uint16_t n) {
  if (IsTagged(n)) Untag(n);
  else Tag(n);
}

void PickList::UntagAll() {
  for (PickItem& item : items_) item.Tagged = false;
}

// The 32-bit index keeps n + 1 from wrapping. To visit the tagged items, start at FirstTagged and
// continue while the result is at most Count().
uint16_t PickList::NextTagged(uint16_t n) const {
  for (uint32_t i = n + 1u; i <= Count(); ++i)
    if (items_[i - 1].Tagged) return uint16_t(i);
  return uint16_t(Count() + 1);
}

// Works in whole columns counted from 0, scrolling no further than needed. With 10 rows, 3 columns
// shown and 45 items, first_ = 41 is column 4; the limit 4 - 3 + 1 pulls it back to 2, so first_
// becomes 21.
void PickList::KeepCurrentShown() {
  if (current_ == 0) {
    first_ = 1;
    return;
  }
  uint16_t rows = RowsShown();
  int column = (current_ - 1) / rows;
  int firstColumn = (first_ - 1) / rows;
  int lastColumn = (Count() - 1) / rows;
  // Never show empty columns after the last one when earlier ones fit.
  firstColumn = std::min(firstColumn, std::max(0, lastColumn - ColumnsShown() + 1));
  if (column < firstColumn) firstColumn = column;
  if (column >= firstColumn + ColumnsShown()) firstColumn = column - ColumnsShown() + 1;
  first_ = uint16_t(firstColumn * rows + 1);
}

// Takes an int so that a step above item 1 is clamped instead of wrapping. The list must not be
// empty, or the clamp's bounds would be reversed.
void PickList::MoveTo(int n) {
  current_ = uint16_t(std::clamp(n, 1, int(Count())));
  KeepCurrentShown();
}

void PickList::TagBlock() {
  if (blockStart_ == 0) return;
  // The block may run either way from its start, both ends included.
  auto [from, to] = std::minmax(blockStart_, current_);
  for (uint16_t n = from; n <= to; ++n) Tag(n);
  // Must follow the loop: minmax returns references, so from or to is blockStart_ itself.
  blockStart_ = 0;
}

void PickList::Handle(uint8_t command) {
  uint16_t rows = RowsShown();
  switch (command) {
    case CmdUp: MoveTo(current_ - 1); break;
    case CmdDown: MoveTo(current_ + 1); break;
    case CmdLeft:
      if (current_ > rows) MoveTo(current_ - rows);
      break;
    case CmdRight:
      // To the same row of the next column, or the last item when that
      // column is shorter.
      if ((current_ - 1) / rows < (Count() - 1) / rows) MoveTo(current_ + rows);
      break;
    case CmdPageUp:
      // Moving first_ along with the highlight keeps the bar on the same screen row. With one
      // column of 10 rows, first_ 21 and current_ 25 become 11 and 15.
      first_ = uint16_t(std::max(1, first_ - PageSize()));
      MoveTo(current_ - PageSize());
      break;
    case CmdPageDown:
      first_ = uint16_t(std::min(first_ + PageSize(), int(Count())));
      MoveTo(current_ + PageSize());
      break;
    case CmdFirstItem: MoveTo(1); break;
    case CmdLastItem: MoveTo(Count()); break;
    case CmdHelp:
      if (help_) help_();
      break;
    default: break;
  }
  if (!multipleChoice_) return;
  switch (command) {
    case CmdTagItem: Tag(current_); break;
    case CmdUntagItem: Untag(current_); break;
    case CmdToggleItem: Toggle(current_); break;
    case CmdTagOrUntagAll:
      // One tag anywhere clears them all; with none, every item that is taggable gets one.
      if (FirstTagged() <= Count()) {
        UntagAll();
      } else {
        for (uint16_t n = 1; n <= Count(); ++n) Tag(n);
      }
      break;
    case CmdBlockBegin: blockStart_ = current_; break;
    case CmdBlockEnd: TagBlock(); break;
    case CmdUntagAll: UntagAll(); break;
    default: break;
  }
}

// The item shown at a screen cell, 0 for none.
uint16_t PickList::ItemAt(uint8_t row, uint8_t column) const {
  if (row < top_ || row > bottom_ || column < left_ || column > right_) return 0;
  // With left_ 2 and a cell of 14, screen column 30 is shown column 2. Given 10 rows and first_
  // 11, the fourth row there is 11 + 20 + 3 = 34.
  const uint16_t shownColumn = uint16_t((column - left_) / CellWidth());
  // The strip right of the last full column belongs to no item.
  if (shownColumn >= ColumnsShown()) return 0;
  const uint32_t n = first_ + uint32_t(shownColumn) * RowsShown() + (row - top_);
  return n <= Count() ? uint16_t(n) : 0;
}

// The slider's row on the track between the arrows.
uint16_t PickList::SliderRow() const {
  const int track = bottom_ - top_ - 1;
  // Puts the first item at the track's top and the last at its bottom. For rows 2 to 24 the track
  // is 21, so item 50 of 100 gives 49 * 20 / 99 = 9, row 12. One item would divide by zero.
  const int at = Count() <= 1 ? 0 : (current_ - 1) * (track - 1) / (Count() - 1);
  return uint16_t(top_ + 1 + at);
}

// The arrows move one item, the track above or below the slider one page.
uint8_t PickList::ScrollBarCommand(uint8_t row) const {
  if (row == top_) return CmdUp;
  if (row == bottom_) return CmdDown;
  if (row < SliderRow()) return CmdPageUp;
  if (row > SliderRow()) return CmdPageDown;
  return CmdNone;
}

// Wheel, right click and single click on an item act at once and return CmdNone, after which
// Process just redraws.
uint8_t PickList::MouseCommand(uint16_t key) {
  if (key == WheelKey) {
    MoveTo(current_ + WheelItems * Mouse.WheelNotches);
    return CmdNone;
  }
  const uint16_t n = ItemAt(Mouse.Row, Mouse.Column);
  if (key == RightButtonKey) {
    if (multipleChoice_) Toggle(n);
    return CmdNone;
  }
  if (key != LeftButtonKey) return CmdNone;
  if (n != 0) {
    SetCurrent(n);
    // Looks Enter up in the list's own processor, so a remapped Enter changes the double click
    // too. The highlight has already moved to the clicked item.
    return Mouse.DoubleClick ? commands_->Lookup({EnterKey}) : uint8_t(CmdNone);
  }
  if (scrollBar_ && Mouse.Column == right_ + 1 && Mouse.Row >= top_ && Mouse.Row <= bottom_) {
    return ScrollBarCommand(Mouse.Row);
  }
  // Also reached by clicks inside the window where no item is shown.
  return clickProc_ ? clickProc_(Mouse.Row, Mouse.Column) : uint8_t(CmdNone);
}

uint8_t PickList::NextCommand() {
  if (fed_.empty()) {
    // The exchange empties fedKey_, so a fed key is used once. A second FeedKey before that
    // replaces the first, whereas fed commands queue up.
    const uint16_t key = fedKey_ ? *std::exchange(fedKey_, std::nullopt) : ReadKeyOrMouse();
    return IsMouseKey(key) ? MouseCommand(key) : commands_->GetCommand(key);
  }
  uint8_t command = fed_.front();
  fed_.pop_front();
  return command;
}

void PickList::Process() {
  lastError_ = NoError;
  if (items_.empty()) {
    GotError(NoItemsToPick);
    lastCommand_ = CmdError;
    return;
  }
  std::unique_ptr<ScreenCopy> under;
  if (popup_) {
    // One cell more on each side takes in the frame, with the header and scroll bar on it. This
    // comes before HideCursor because the copy stores the cursor as well.
    under = SaveRectangle(uint8_t(left_ - 1), uint8_t(top_ - 1), uint8_t(right_ + 1), uint8_t(bottom_ + 1));
    if (!under) {
      GotError(InsufficientMemory);
      lastCommand_ = CmdError;
      return;
    }
  }
  CursorState cursor = GetCursor();
  HideCursor();
  for (;;) {
    Draw();
    uint8_t command = NextCommand();
    if (command == CmdSelect || command == CmdExit || command == CmdError || command >= CmdUser) {
      lastCommand_ = command;
      break;
    }
    Handle(command);
  }
  // RestoreRectangle puts back the cursor too; without a popup the list stays on screen and just
  // the cursor returns.
  if (under) RestoreRectangle(*under);
  else SetCursor(cursor);
}

// The frame comes first, since header and scroll bar overwrite parts of it. The hook runs last,
// when the list is complete.
void PickList::Draw() const {
  DrawFrame();
  DrawItems();
  if (scrollBar_) DrawScrollBar();
  if (highlightHook_) highlightHook_(current_);
}

void PickList::DrawFrame() const {
  WriteFrame(left_, top_, right_, bottom_, Attr(colors_.Frame));
  if (header_.empty()) return;
  uint16_t width = uint16_t(right_ - left_ + 1);
  std::string header = header_.substr(0, width);
  // Centres the header on the top edge: 10 characters over columns 2 to 79 start at 2 + 68 / 2 =
  // 36.
  WriteString(uint16_t(top_ - 1), uint16_t(left_ + (width - header.size()) / 2), Attr(colors_.Header), header);
}

void PickList::DrawItems() const {
  uint16_t rows = RowsShown(), cell = CellWidth(), text = TextWidth();
  uint8_t background = Attr(colors_.Item[0]);
  for (uint16_t row = 0; row < rows; ++row) {
    uint16_t screenRow = uint16_t(top_ + row);
    // Blanks the whole row first, which clears old text from empty cells and the strip at the
    // right.
    WriteRepeated(screenRow, left_, background, ' ', uint16_t(right_ - left_ + 1));
    for (uint16_t column = 0; column < ColumnsShown(); ++column) {
      uint32_t n = first_ + uint32_t(column) * rows + row;
      if (n > Count()) continue;
      const PickItem& item = items_[n - 1];
      // Keeps the index within the two colour rows.
      uint8_t row8 = item.ColorRow & 1;
      uint8_t attr = Attr(n == current_ ? colors_.Highlight[row8] : colors_.Item[row8]);
      std::string shown = " ";
      if (multipleChoice_) shown += char(item.Tagged ? taggedMarker_ : untaggedMarker_);
      shown += item.Text.substr(0, text);
      // Pads to the full cell so the highlight bar has the same width for short texts.
      shown.resize(cell, ' ');
      WriteString(screenRow, uint16_t(left_ + column * cell), attr, shown);
    }
  }
}

void PickList::DrawScrollBar() const {
  uint16_t column = uint16_t(right_ + 1);
  uint8_t attr = Attr(colors_.ScrollBar);
  WriteRepeated(top_, column, attr, ArrowUp, 1);
  WriteRepeated(bottom_, column, attr, ArrowDown, 1);
  int track = bottom_ - top_ - 1;
  // A window of two rows or fewer has no room between the arrows.
  if (track < 1) return;
  for (int i = 0; i < track; ++i) WriteRepeated(uint16_t(top_ + 1 + i), column, attr, Track, 1);
  WriteRepeated(SliderRow(), column, Attr(colors_.Slider), SliderMark, 1);
}

}  // namespace toolkit
