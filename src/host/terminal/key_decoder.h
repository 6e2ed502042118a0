// Terminal input to BIOS key words: xterm, kitty (its keyboard protocol
// included), tmux and Linux console sequences, Alt as an Esc prefix (or as
// xterm's 8-bit meta where the terminal has no other way), UTF-8 text
// through code page 437, and the terminal's answers to our queries; mouse
// reports (SGR, mode 1006, and the older X10 form) to mouse events.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the terminal said about itself.
struct TerminalReplies {
  bool kittyGraphics = false;     // the kitty graphics query was answered OK
  bool deviceAttributes = false;  // the primary device attributes arrived
  bool sixel = false;             // ... and they list sixel graphics
  int kittyKeyboardFlags = -1;    // the kitty keyboard protocol's flags, -1 none
  int cellWidth = 0;              // a cell in pixels, 0 unknown
  int cellHeight = 0;
  int metaSendsEscape = -1;  // xterm's mode 1036: 1 set, 0 reset, -1 not known
  int colours = 0;           // what the colour queries showed: 1 << 24, 256, or 0 nothing
  bool operator==(const TerminalReplies&) const = default;
};

// What the mouse did: a button went down or up, the pointer moved, or the
// wheel turned a notch, at a cell of the terminal (from 0).
struct MouseReport {
  enum Kind : uint8_t { Press, Release, Motion, Wheel };
  Kind kind = Motion;
  uint8_t button = 0;  // Press, Release: 0 left, 1 right, 2 middle
  int8_t notches = 0;  // Wheel: -1 away from the user, 1 towards
  int column = 0, row = 0;
  bool operator==(const MouseReport&) const = default;
};

// The direct colour that the colour query sets and asks back.
inline constexpr std::array<int, 3> kProbeColour = {10, 20, 30};

class KeyDecoder {
 public:
  // An Esc not followed by more within escapeMs is the Esc key.
  explicit KeyDecoder(uint32_t escapeMs = 50) : escapeMs_(escapeMs) {}

  void Feed(std::string_view bytes, uint64_t nowMs);
  // Resolves a lone Esc (or a cut-off sequence) once its time is up.
  void Tick(uint64_t nowMs);
  // When Tick has something to resolve.
  std::optional<uint64_t> Deadline() const;

  std::vector<uint16_t> TakeKeys();
  std::vector<MouseReport> TakeMouse();
  const TerminalReplies& Replies() const { return replies_; }

 private:
  void Decode(bool final);
  size_t DecodeOne(std::string_view s, bool final);
  size_t DecodeCsi(std::string_view s, bool final);
  size_t DecodeString(std::string_view s, bool final);
  void ReadDeviceControl(std::string_view body);
  size_t DecodeText(std::string_view s, bool alt, bool final);
  void Emit(uint16_t word);
  void EmitMouse(int code, int column, int row, bool release);

  uint32_t escapeMs_;
  std::string pending_;
  uint64_t pendingSince_ = 0;
  std::vector<uint16_t> keys_;
  std::vector<MouseReport> mouse_;
  uint8_t buttonsDown_ = 0;    // reported down, for the X10 form's release
  bool eightBitMeta_ = false;  // Alt comes as the letter's top bit, never as an Esc prefix
  TerminalReplies replies_;
};

}  // namespace host
