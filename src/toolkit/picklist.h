// The pick-list engine: a framed window of items in snaking columns (down
// the first column, then on in the next), a highlight bar, a header and a
// scroll bar on the frame, tags with markers, driven by a command processor.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "toolkit/command.h"

namespace toolkit {

struct ColorPair {
  uint8_t Color;  // on a colour screen
  uint8_t Mono;   // on the monochrome screen
};

// The colours a list draws with.
struct ColorSet {
  ColorPair Frame;
  ColorPair Header;
  ColorPair ScrollBar;
  ColorPair Slider;
  std::array<ColorPair, 2> Item;       // not highlighted, by colour row
  std::array<ColorPair, 2> Highlight;  // highlighted, by colour row
};

struct PickItem {
  std::string Text;
  uint8_t ColorRow = 0;
  bool Tagged = false;
  bool Taggable = true;
};

// The keys a list takes when the program gives it no key table of its own:
// moves, Enter to select, Esc to leave.
const CommandProcessor& DefaultPickKeys();

// The program's part in a left click outside a list's window: the command
// that the click at a 1-based row and column stands for, CmdNone for none.
using ClickProc = uint8_t (*)(uint8_t row, uint8_t column);

class PickList {
 public:
  // Entries beyond this many are left out with "Too many files".
  static constexpr uint16_t DefaultEntryLimit = 65000;

  explicit PickList(const CommandProcessor& commands = DefaultPickKeys());
  virtual ~PickList() = default;
  PickList(const PickList&) = delete;
  PickList& operator=(const PickList&) = delete;

  // Settings. The window is the inside of the frame, 1-based screen
  // coordinates, inclusive; the frame is drawn around it.
  void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
  void SetColors(const ColorSet& colors) { colors_ = colors; }
  void SetCommandProcessor(const CommandProcessor& commands) { commands_ = &commands; }
  void SetScrollBar(bool on) { scrollBar_ = on; }
  void SetHeader(std::string header) { header_ = std::move(header); }
  // Columns of an item's text; 0 fills the window less the blanks and markers.
  void SetItemWidth(uint8_t width) { itemWidth_ = width; }
  // Multiple choice: a marker column in front of each item.
  void SetMultipleChoice(uint8_t taggedMarker, uint8_t untaggedMarker);
  // A popup list saves the screen under it and puts it back when it ends.
  void SetPopup(bool on) { popup_ = on; }
  void SetEntryLimit(uint16_t limit) { entryLimit_ = limit; }
  void SetClickProc(ClickProc proc) { clickProc_ = proc; }
  // Called with the highlighted item's number (0 for none) each time the
  // list is drawn, so that the program can show more about it.
  using HighlightProc = void (*)(uint16_t current);
  void SetHighlightHook(HighlightProc hook) { highlightHook_ = hook; }
  // Called on CmdHelp (F1); the list is drawn again after it.
  using HelpProc = void (*)();
  void SetHelp(HelpProc help) { help_ = help; }

  // Draws the list and handles keys until a command it does not handle
  // itself: select (3), exit (4), error (5) or a program code (200 up).
  // The mouse: a left click on an item highlights it, a double click is the
  // Enter key's command, a right click switches the item's tag and leaves
  // the highlight where it is, each wheel notch moves three items, a click
  // on the scroll bar's arrows or track is a move of one item or one page,
  // and a left click elsewhere runs the click procedure's command.
  void Process();
  uint8_t GetLastCommand() const { return lastCommand_; }
  uint16_t GetLastError() const { return lastError_; }
  // The next command the list takes, as if its key had been pressed.
  void FeedCommand(uint8_t command) { fed_.push_back(command); }
  // A key (or mouse key, with the mouse record as it stands) that the list
  // takes before it reads another, as if it had been typed.
  void FeedKey(uint16_t key) { fedKey_ = key; }
  void Draw() const;

  // Items count from 1; 0 means none.
  uint16_t Count() const { return uint16_t(items_.size()); }
  uint16_t Current() const { return current_; }
  void SetCurrent(uint16_t n);
  const PickItem& Item(uint16_t n) const { return items_[n - 1]; }
  bool IsTagged(uint16_t n) const;
  void Tag(uint16_t n);
  void Untag(uint16_t n);
  void UntagAll();
  // Lowest tagged number (above n), or Count() + 1 when there is none.
  uint16_t FirstTagged() const { return NextTagged(0); }
  uint16_t NextTagged(uint16_t n) const;

 protected:
  // The error handler: records the number and sounds the error tone.
  void GotError(uint16_t code);
  uint16_t EntryLimit() const { return entryLimit_; }
  // New items: the highlight on the first, no tags, no block.
  void SetItems(std::vector<PickItem> items);
  void RemoveItem(uint16_t n);
  // Items by number, in ascending order, in one pass.
  void RemoveItems(std::span<const uint16_t> numbers);
  // The item a block starts at (0: none); setting one out of range forgets it.
  uint16_t BlockStart() const { return blockStart_; }
  void SetBlockStart(uint16_t n) { blockStart_ = Valid(n) ? n : 0; }
  // Draws the item in the second colour row.
  void MarkItem(uint16_t n) {
    if (Valid(n)) items_[n - 1].ColorRow = 1;
  }

 private:
  bool Valid(uint16_t n) const { return n >= 1 && n <= Count(); }
  uint16_t RowsShown() const { return uint16_t(bottom_ - top_ + 1); }
  uint16_t ColumnsShown() const;
  uint16_t CellWidth() const;
  uint16_t TextWidth() const;
  uint16_t PageSize() const { return uint16_t(RowsShown() * ColumnsShown()); }
  uint8_t Attr(const ColorPair& pair) const;
  void Toggle(uint16_t n);
  void Handle(uint8_t command);
  uint8_t MouseCommand(uint16_t key);
  uint16_t ItemAt(uint8_t row, uint8_t column) const;
  uint8_t ScrollBarCommand(uint8_t row) const;
  uint16_t SliderRow() const;
  void MoveTo(int n);
  void KeepCurrentShown();
  void TagBlock();
  uint8_t NextCommand();
  void DrawFrame() const;
  void DrawItems() const;
  void DrawScrollBar() const;

  const CommandProcessor* commands_;
  ColorSet colors_{};
  std::string header_;
  uint8_t left_ = 2, top_ = 2, right_ = 79, bottom_ = 24;
  uint8_t itemWidth_ = 0;
  bool scrollBar_ = false;
  bool multipleChoice_ = false;
  uint8_t taggedMarker_ = 0x04, untaggedMarker_ = ' ';
  bool popup_ = false;
  uint16_t entryLimit_ = DefaultEntryLimit;
  ClickProc clickProc_ = nullptr;
  HighlightProc highlightHook_ = nullptr;
  HelpProc help_ = nullptr;

  std::vector<PickItem> items_;
  uint16_t current_ = 0;
  uint16_t first_ = 1;  // the first item shown: the top of a column
  uint16_t blockStart_ = 0;
  uint8_t lastCommand_ = CmdNone;
  uint16_t lastError_ = 0;
  std::deque<uint8_t> fed_;
  std::optional<uint16_t> fedKey_;
};

}  // namespace toolkit
