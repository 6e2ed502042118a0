// A terminal emulator (libvterm) to read back what the terminal screen wrote.
#pragma once
#include <vterm.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace host::test {

// The 16 text colours of a PC's text modes.
constexpr std::array<uint32_t, 16> kTextColours = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Bytes given to Write are parsed by libvterm, which updates its cell grid and calls back with
// property changes and with answers to queries. Copying is deleted because libvterm holds pointers
// to this object and to callbacks_.
class EmulatedTerminal {
 public:
  EmulatedTerminal(int columns, int rows) : vt_(vterm_new(rows, columns)) {
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The alternate screen has to be enabled here, or programs that ask for it would stay on the
    // normal one.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_output_set_callback(vt_, &EmulatedTerminal::OnOutput, this);
    callbacks_.settermprop = &EmulatedTerminal::OnProperty;
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // The reset comes last so that the screen starts from a known state with the callbacks already
    // in place.
    vterm_screen_reset(screen_, 1);
  }
  // Frees the screen too, which belongs to vt_.
  ~EmulatedTerminal() { vterm_free(vt_); }
  EmulatedTerminal(const EmulatedTerminal&) = delete;
  EmulatedTerminal& operator=(const EmulatedTerminal&) = delete;

  // The colours of cells that nothing coloured (a light terminal, say).
  void SetDefaultColours(uint32_t foreground, uint32_t background) {
    VTermColor fg, bg;
    vterm_color_rgb(&fg, uint8_t(foreground >> 16), uint8_t(foreground >> 8), uint8_t(foreground));
    vterm_color_rgb(&bg, uint8_t(background >> 16), uint8_t(background >> 8), uint8_t(background));
    vterm_state_set_default_colors(vterm_obtain_state(vt_), &fg, &bg);
  }

  void Write(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // An empty cell has 0 in chars[0], not a space.
  VTermScreenCell Cell(int row, int column) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row, column}, &cell);
    return cell;
  }
  // Takes a copy because libvterm converts the colour in place; indexed and default colours become
  // RGB, packed as 0xRRGGBB.
  uint32_t Rgb(VTermColor colour) const {
    vterm_screen_convert_color_to_rgb(screen_, &colour);
    return uint32_t(colour.rgb.red) << 16 | uint32_t(colour.rgb.green) << 8 | colour.rgb.blue;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
    return pos;
  }
  // What the terminal answered to queries since the last call.
  std::string TakeAnswers() { return std::exchange(answers_, {}); }
  bool CursorVisible() const { return cursorVisible_; }
  bool AltScreen() const { return altScreen_; }
  // What the mouse reports: VTERM_PROP_MOUSE_NONE, _CLICK, _DRAG or _MOVE.
  int MouseReporting() const { return mouse_; }

 private:
  static void OnOutput(const char* bytes, size_t length, void* user) {
    static_cast<EmulatedTerminal*>(user)->answers_.append(bytes, length);
  }
  // Keeps the latest value of the three properties the tests ask about; returning 1 tells libvterm
  // that the change was handled.
  static int OnProperty(VTermProp prop, VTermValue* value, void* user) {
    auto* self = static_cast<EmulatedTerminal*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) self->cursorVisible_ = value->boolean;
    if (prop == VTERM_PROP_ALTSCREEN) self->altScreen_ = value->boolean;
    if (prop == VTERM_PROP_MOUSE) self->mouse_ = value->number;
    return 1;
  }

  VTerm* vt_;
  VTermScreen* screen_;
  // libvterm keeps the address of this table, so it must live as long as vt_.
  VTermScreenCallbacks callbacks_{};
  bool cursorVisible_ = true, altScreen_ = false;
  int mouse_ = VTERM_PROP_MOUSE_NONE;
  std::string answers_;
};

}  // namespace host::test
