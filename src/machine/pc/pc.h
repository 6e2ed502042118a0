// The emulated PC: one object owns the display adapter, memory map, port bus,
// video BIOS, keyboard buffer, mouse driver, speaker and clock. The platform
// interfaces (ports.h, farmem.h, bios.h, cpu.h, keyboard.h, mouse.h,
// multiplex.h, sound.h, timer.h) act on the current Pc.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pc {

class Pc;
class Adapter;

// What the program is doing when it gives the host a turn: polling the
// keyboard, waiting for a key, sitting out a delay, waiting for a key at most
// so long, or idle until a key or the mouse has something (the multiplex
// interrupt's idle call).
enum class WaitKind { Poll, Block, Delay, Timed, Idle };

// The screen that shows the PC to the user (terminal, window, headless).
class Host {
 public:
  virtual ~Host() = default;
  // Called at every keyboard poll, blocking wait, delay and idle call. The
  // host delivers input with Pc::PushKey and the Mouse... calls and presents
  // the screen. For Block it returns only once a key is waiting (or the
  // program is told to leave by an Esc); it is called for every blocking wait
  // or read, also when a key is already waiting. Should it return with the
  // buffer empty, the wait receives Esc. For Idle it returns once a key is
  // waiting or it has reported the mouse; should it return with neither, the
  // PC takes it as an Esc as well. For Delay, milliseconds is the length of
  // the delay still to run; for Timed (a wait for a key that ends after
  // milliseconds) likewise, and the wait ends early once a key is waiting.
  virtual void Pump(Pc& pc, WaitKind kind, uint32_t milliseconds) = 0;
  virtual void ToneOn(Pc&, uint16_t /*hertz*/) {}
  virtual void ToneOff(Pc&) {}
};

struct PortAccess {
  uint16_t port;
  uint8_t width;  // 8 or 16
  uint16_t value;
  bool write;
  bool interruptsEnabled;
  bool operator==(const PortAccess&) const = default;
};

struct ToneRecord {
  uint64_t startMs;
  uint16_t hertz;
  uint32_t lengthMs;
};

// The current mode as RGB pixels, 0xRRGGBB, at the mode's own resolution.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
};

// The same picture as colour numbers, a row at a time: the values the
// adapter's palette path (attribute controller, DAC, or the board's fixed
// colours) turns into the colours shown: a 256-colour mode's bytes, a
// 16-colour mode's 4-bit pixels or text attributes' colours, a CGA mode's 2
// or 1 bits; palette holds the colour, 0xRRGGBB, that each number shows, one
// entry per number the mode has (monochrome text: black, normal, bright).
// row(y) gives row y's width colour numbers, valid until the next call. Rows are read from the screen as it
// stands when they are asked for (a packed 256-colour mode's from video
// memory itself, without a copy of the screen), so they hold only while
// the PC's screen and its Pc stay as they are.
struct IndexedRows {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> palette;
  std::function<const uint8_t*(int y)> row;
};

struct TextCell {
  uint8_t character;
  uint8_t attribute;
};

struct TextScreen {
  int columns = 0;
  int rows = 0;
  std::vector<TextCell> cells;  // row by row
  int cursorRow = 0;
  int cursorColumn = 0;
  bool cursorVisible = false;
  bool blinkEnabled = true;
};

class Pc {
 public:
  // adapterName as on the command line: "vga", "ega", "tseng4000+vbe", ...
  // Throws std::invalid_argument for an unknown name.
  explicit Pc(const std::string& adapterName);
  // A PC on a board built elsewhere (tests and benchmarks of the adapter base).
  explicit Pc(std::unique_ptr<Adapter> adapter);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // Every accepted adapter name with a one-line description.
  static std::vector<std::pair<std::string, std::string>> AdapterNames();

  void SetHost(Host* host);
  Host* GetHost() const;

  // Keyboard buffer (BIOS key words).
  void PushKey(uint16_t keyWord);
  bool HasKey() const;

  // The mouse as the host screen reports it to the driver: the pointer over
  // the shown screen (x of width across, y of height down: a cell of the
  // terminal's text screen, a pixel of the window's picture), a button going
  // down or up (0 left, 1 right, 2 middle), wheel notches (positive towards
  // the user).
  void MouseMoved(int x, int width, int y, int height);
  void MouseButton(int button, bool down);
  void MouseWheel(int notches);
  // Counts the keys and mouse reports given to the PC.
  uint64_t InputEvents() const;

  // Clock: virtual (advanced only by delays and waits) or real.
  void UseVirtualClock(bool isVirtual);
  bool VirtualClock() const;
  uint64_t NowMs() const;
  void AdvanceVirtualClock(uint32_t milliseconds);

  // Speaker.
  const std::vector<ToneRecord>& Tones() const;

  // Interrupt flag.
  bool InterruptsEnabled() const;

  // Port traces.
  void StartTrace();
  std::vector<PortAccess> StopTrace();

  // Scan-out.
  bool InTextMode() const;
  uint8_t BiosMode() const;  // BIOS data area byte 0049h
  Frame ScanOut() const;
  IndexedRows ScanOutIndexedRows() const;
  TextScreen Text() const;  // meaningful in text modes
  // Counts changes to video memory, registers and palettes, and mode sets, so
  // that a host presents only when something changed.
  uint64_t VideoChanges() const;
  uint64_t ModeChanges() const;

  // Direct access for tests and hosts. Video memory is one array: byte
  // o * 4 + p is plane p at plane offset o, so packed (chain-4) address a is
  // byte a; text mode keeps character and attribute of CPU offset 2i in
  // planes 0 and 1 at plane offset 2i (MDA, CGA, MCGA: plain bytes).
  Adapter& GetAdapter();
  uint8_t* VideoMemory();
  uint32_t VideoMemorySize() const;

  // The internals (bus, memory map, BIOS, ...) live behind this.
  struct State;
  State& Internals();

 private:
  std::unique_ptr<State> state_;
};

// The Pc that the platform interfaces act on.
void SetCurrent(Pc* pc);
Pc& Current();

}  // namespace pc
