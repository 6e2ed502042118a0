// The display adapter base: register file, video memory and its CPU windows,
// the mode being shown, and the hooks through which an SVGA chip extends it.
//
// Design
// - One class serves every family. A family (MDA, CGA, MCGA, EGA, VGA) is a
//   set of capabilities chosen in its constructor: which register groups
//   decode, whether they read back, how much memory. Which standard modes
//   exist is the class BIOS's (bios_modes.cpp).
// - The common path is not virtual: In/Out on the standard ports and
//   ReadVideo/WriteVideo run in this class. What planar drawing does per
//   pixel (a word to 3CEh, a latch read, a write in the A000h window) is
//   inline below, on state precomputed whenever SR02, SR04 or a graphics
//   register changes. Only what the standard VGA does not decode reaches a
//   virtual hook (ExtensionIn/ExtensionOut), and only registers flagged in
//   their RegisterDefinition call RegisterWritten, RegisterRead or Locked.
// - Indexed registers (SR, GR, CR) hold 256 indexes each. Every index has a
//   RegisterDefinition: present (else data reads FFh and writes are ignored),
//   readable, the bits a write may change (the others keep their reset value:
//   read-only bits), and the hook flags. An SVGA chip adds its extension
//   registers by filling definitions (Define) in its constructor; a lock condition is
//   the Locked hook of the registers flagged Lockable.
// - Video memory is one byte array. Plane p at plane offset o is byte o*4 + p,
//   so a chain-4 (packed 256-colour) address a is byte a, and the four planes
//   at an offset are one 32-bit word, as the latches are. The CPU windows come
//   from GR06 (memory map) on EGA/VGA or are fixed on MDA/CGA/MCGA. An address
//   in the A000h maps adds the read or the write bank offset (bytes of CPU
//   address space, so in packed modes bank n at 64 KB is n*65536); the B000h
//   and B800h maps add the text window offset (zero unless a chip sets it).
// - A chip's BIOS answers INT 10h first (Int10 hook: identification calls,
//   extended mode sets); the standard BIOS then serves what it leaves. The
//   pixel write (AH=0Ch) alone goes to the standard BIOS straight away.
// - Extended modes are data: a ModeInfo row added with AddExtendedMode. The
//   standard mode set programs such a row like the standard mode of its
//   layout, and scan-out and the BIOS pixel service read its geometry; the
//   chip's AfterModeSet hook then sets its own extension registers.
#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace platform {
struct Regs;
}

namespace pc {

// The standard video BIOS as a chip's own BIOS reaches it. The standard BIOS
// keeps the BIOS data area; a chip never writes it.
class StandardBios {
 public:
  // AH=00h for one of this adapter's mode numbers; dataAreaMode is the number
  // the BIOS data area records as the current mode (0049h; above FFh it keeps
  // the one before). False, with nothing changed, for a mode the adapter lacks.
  virtual bool SetMode(uint16_t number, bool keepMemory, uint16_t dataAreaMode) = 0;

 protected:
  ~StandardBios() = default;
};

enum class AdapterClass : uint8_t { Mda, Cga, Mcga, Ega, Vga };

// How a mode lays out its picture in video memory.
enum class Layout : uint8_t {
  Text,       // character + attribute pairs, odd/even on EGA/VGA
  Cga4,       // 2 bits per pixel, even/odd rows at 0000h/2000h
  Cga2,       // 1 bit per pixel, interleaved as Cga4
  Linear2,    // 1 bit per pixel, rows one after another (MCGA 640x480)
  Planar16,   // 4 planes, bytesPerRow per row and plane
  Packed256,  // one byte per pixel, bytesPerRow per row
};

// A BIOS mode. Text modes give width and height in character cells.
struct ModeInfo {
  uint16_t number = 0;
  Layout layout = Layout::Text;
  uint16_t width = 0;
  uint16_t height = 0;
  uint16_t colors = 0;
  uint16_t bytesPerRow = 0;  // graphics: bytes per row (per plane when planar)
  bool pixelService = true;  // INT 10h AH=0Ch serves it
};

enum class RegisterFile : uint8_t { Sequencer, Graphics, Crtc, Misc };

enum RegisterFlag : uint8_t {
  kPresent = 1,    // the index decodes; otherwise it reads FFh and ignores writes
  kReadable = 2,   // data reads return the value (EGA: most registers are write-only)
  kWriteHook = 4,  // RegisterWritten after each write
  kReadHook = 8,   // RegisterRead gives the value read
  kLockable = 16,  // Locked decides before each access
};

struct RegisterDefinition {
  uint8_t flags = 0;
  uint8_t writable = 0;  // bits that a write changes
  uint8_t reset = 0;     // value at power-on; read-only bits keep it
};

struct IndexedRegisters {
  uint8_t index = 0;
  std::array<uint8_t, 256> value{};
  std::array<RegisterDefinition, 256> definition{};
};

class Adapter {
 public:
  Adapter(AdapterClass adapterClass, uint32_t memoryBytes);
  virtual ~Adapter() = default;
  Adapter(const Adapter&) = delete;
  Adapter& operator=(const Adapter&) = delete;

  AdapterClass Class() const { return class_; }
  bool HasGraphicsController() const { return class_ == AdapterClass::Ega || class_ == AdapterClass::Vga; }
  bool HasDac() const { return class_ == AdapterClass::Vga || class_ == AdapterClass::Mcga; }

  // Port bus, standard registers first, the rest through ExtensionIn/Out.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);
  // A word to a port: the low byte to it, the high byte to the next, as two
  // byte writes would; an index/data pair of the sequencer or graphics
  // controller is decoded at once.
  void Out16(uint16_t port, uint16_t value);

  // CPU access to the video windows (linear addresses A0000h-BFFFFh). Reads of
  // a place no window decodes give FFh. The planar A000h window is decoded
  // inline; every other case takes the general decode.
  uint8_t ReadVideo(uint32_t linear);
  void WriteVideo(uint32_t linear, uint8_t value);
  // A block write inside one window, decoded once: one copy where the bytes
  // land as they are, a store per CPU byte pair odd/even, the write path byte
  // by byte where latch logic is in play. False, with nothing written, when
  // the block leaves or wraps around its window.
  bool WriteVideoBlock(uint32_t linear, const uint8_t* source, uint32_t count);

  // The plane path at a plane offset, for the BIOS and for the windows.
  uint8_t ReadPlanes(uint32_t planeOffset, int plane);
  void WritePlanes(uint32_t planeOffset, uint8_t planes, uint8_t value);
  // The BIOS's 16-colour pixel write in one step: with the bit mask at bit,
  // set/reset of colour's low four bits in every plane, the latches loaded
  // from the plane offset and written back to every plane in write mode 0,
  // XOR when colour's bit 7 is set. The graphics registers end as its
  // register writes leave them: GR00 at the colour, GR01 and GR03 at 00h,
  // GR08 at FFh.
  void WriteBiosPixel(uint32_t planeOffset, uint8_t bit, uint8_t colour);

  // Register access without the bus (BIOS, tests, scan-out). Set* go through
  // the same write rules as the ports.
  uint8_t Sr(uint8_t i) const { return sr_.value[i]; }
  uint8_t Gr(uint8_t i) const { return gr_.value[i]; }
  uint8_t Cr(uint8_t i) const { return cr_.value[i]; }
  uint8_t Ar(uint8_t i) const { return ar_[i & 0x1F]; }
  uint8_t Misc() const { return misc_; }
  uint8_t PelMask() const { return pelMask_; }
  uint8_t CgaMode() const { return cgaMode_; }
  uint8_t CgaColor() const { return cgaColor_; }
  const uint8_t* Dac(uint8_t i) const { return &dac_[i * 3]; }
  std::array<uint8_t, 4> Latches() const;
  void SetSr(uint8_t i, uint8_t v) { WriteIndexed(sr_, RegisterFile::Sequencer, i, v); }
  void SetGr(uint8_t i, uint8_t v) { WriteIndexed(gr_, RegisterFile::Graphics, i, v); }
  void SetCr(uint8_t i, uint8_t v) { WriteIndexed(cr_, RegisterFile::Crtc, i, v); }
  void SetAr(uint8_t i, uint8_t v);
  void SetMisc(uint8_t v);
  void SetDac(uint8_t i, uint8_t r, uint8_t g, uint8_t b);
  void SetPelMask(uint8_t v) {
    pelMask_ = v;
    NoteChange();
  }
  void SetCgaMode(uint8_t v) {
    cgaMode_ = v;
    NoteChange();
  }
  void SetCgaColor(uint8_t v) {
    cgaColor_ = v;
    NoteChange();
  }

  // Video memory and ROM.
  uint8_t* Memory() { return memory_.data(); }
  const uint8_t* Memory() const { return memory_.data(); }
  uint32_t MemorySize() const { return uint32_t(memory_.size()); }
  const std::vector<uint8_t>& Rom() const { return rom_; }
  // The byte at a CPU address as the current sequencer decode places it
  // (chain-4, odd/even or the first plane that the map mask enables).
  uint8_t CpuByte(uint32_t address) const;

  // Bank offsets for the A000h maps, and the text-window offset for B000h/B800h.
  void SetBankOffsets(uint32_t readOffset, uint32_t writeOffset);
  void SetTextWindowOffset(uint32_t offset);
  uint32_t ReadBankOffset() const { return readBank_; }
  uint32_t WriteBankOffset() const { return writeBank_; }

  // The mode being shown.
  const ModeInfo& Mode() const { return mode_; }
  void SetMode(const ModeInfo& mode) {
    mode_ = mode;
    NoteChange();
  }
  const std::vector<ModeInfo>& ExtendedModes() const { return extendedModes_; }
  bool HasExtendedMode(uint16_t number) const;

  // In their extended 256-colour modes SVGA chips send one 8-bit pixel per
  // dot clock, where the VGA's own path (AR10 bit 6) takes two. The BIOS
  // sets it with the mode; each chip's own bits for it are not modelled.
  bool FullRatePixels() const { return fullRatePixels_; }
  void SetFullRatePixels(bool on) {
    fullRatePixels_ = on;
    NoteChange();
  }
  // Display start address bits above CR0C/CR0D that a chip's extension
  // registers hold (bit 16 up), for scan-out.
  virtual uint32_t StartAddressHigh() const { return 0; }

  uint64_t Changes() const { return changes_; }
  void NoteChange() { ++changes_; }

  // Chip hooks.
  // INT 10h before the standard BIOS; true when the chip served the call.
  virtual bool Int10(StandardBios& /*bios*/, platform::Regs& /*regs*/) { return false; }
  // After the standard BIOS has set a mode (standard or extended).
  virtual void AfterModeSet(const ModeInfo& /*mode*/) {}
  // Ports the standard registers do not decode.
  virtual uint8_t ExtensionIn(uint16_t /*port*/) { return 0xFF; }
  virtual void ExtensionOut(uint16_t /*port*/, uint8_t /*value*/) {}
  // Flagged registers (and every Misc Output write).
  virtual void RegisterWritten(RegisterFile /*file*/, uint8_t /*index*/, uint8_t /*value*/) {}
  virtual uint8_t RegisterRead(RegisterFile /*file*/, uint8_t /*index*/, uint8_t stored) { return stored; }
  // A locked register reads FFh (read) or ignores the write (write).
  virtual bool Locked(RegisterFile /*file*/, uint8_t /*index*/, bool /*write*/) { return false; }

 protected:
  // Declares an indexed register (SVGA extension registers use this too).
  void Define(RegisterFile file, uint8_t index, RegisterDefinition definition);
  void DefineRange(RegisterFile file, uint8_t first, uint8_t last, uint8_t flags);
  void AddExtendedMode(const ModeInfo& mode) { extendedModes_.push_back(mode); }
  std::vector<uint8_t>& RomBytes() { return rom_; }
  IndexedRegisters& File(RegisterFile file);
  // Whether the EGA/VGA status, CRTC and such decode at 3Dxh (else 3Bxh).
  bool ColorPorts() const;

 private:
  struct Window {
    uint32_t base = 0, end = 0, mask = 0;
    bool banked = false;  // A000h maps take the bank offsets
  };

  // Where a CPU write lands: a plane offset and the planes enabled there.
  struct PlaneTarget {
    uint32_t offset;
    uint8_t planes;
  };

  // The A000h window when CPU addresses there are plane offsets (no chain-4,
  // no odd/even), for reads and for writes; size 0 when they are not.
  struct PlanarWindow {
    uint32_t base = 0, size = 0;
  };

  // A plane write in one write mode and logical function.
  using PlaneWriter = void (*)(Adapter& adapter, uint32_t planeOffset, uint8_t planes, uint8_t value);

  // The graphics controller's write path as GR00, GR01, GR03, GR05 and GR08
  // set it, in the 32-bit form of a plane offset's four bytes (byte p is
  // plane p), with the writer of its write mode and function: a CPU write
  // then costs one masked store.
  struct PlaneWrite {
    uint8_t mode = 0;      // write mode 0-3
    uint8_t function = 0;  // replace, AND, OR, XOR with the latches
    uint8_t rotate = 0;
    uint32_t setReset = 0;
    uint32_t enableSetReset = 0;
    uint32_t bitMask = 0;
    PlaneWriter writer = nullptr;
  };

  uint8_t ReadIndexed(IndexedRegisters& regs, RegisterFile file);
  void WriteIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value);
  void WriteCheckedIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value);
  void StoreIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value, uint8_t writable);
  void OutBytes(uint16_t port, uint16_t value);
  void WriteAttribute(uint8_t value);
  uint8_t ReadDacData();
  void WriteDacData(uint8_t value);
  uint8_t InputStatus();
  const Window* FindWindow(uint32_t linear) const;
  bool DecodeWindow(uint32_t linear, uint32_t bank, uint32_t& address) const;
  void UpdateWindows();
  // The precomputed CPU path (write_, planarRead_, planarWrite_) from SR02,
  // SR04 and the graphics registers, after the windows when GR06 changed.
  void UpdateAccessPath(bool windowsChanged);
  bool DirectWrite() const;
  // The last register writes of WriteBiosPixel but GR00's, out of its line.
  [[gnu::noinline]] void EndBiosPixelWrites();
  static PlaneWriter SelectWriter(uint8_t mode, uint8_t function);
  template <uint8_t Mode, uint8_t Function>
  static void WritePlanesIn(Adapter& adapter, uint32_t planeOffset, uint8_t planes, uint8_t value);
  template <uint8_t Mode, uint8_t Function>
  uint32_t PlaneData(uint8_t value) const;
  uint8_t CompareColours() const;
  uint8_t ReadDecoded(uint32_t linear);
  void WriteDecoded(uint32_t linear, uint8_t value);
  PlaneTarget WriteTarget(uint32_t address) const;
  void WriteAt(uint32_t address, uint8_t value);
  uint32_t WritePairs(uint32_t address, const uint8_t* source, uint32_t count);

  AdapterClass class_;
  std::vector<uint8_t> memory_;
  uint32_t planeMask_;  // plane offsets wrap at a quarter of the memory
  std::vector<uint8_t> rom_;
  IndexedRegisters sr_, gr_, cr_;
  std::array<uint8_t, 32> ar_{};
  uint8_t arIndex_ = 0;
  bool arData_ = false;  // the attribute flip-flop: next 3C0h write is data
  uint8_t misc_ = 0;
  uint8_t cgaMode_ = 0, cgaColor_ = 0;
  std::array<uint8_t, 256 * 3> dac_{};
  uint8_t pelMask_ = 0xFF;
  uint8_t dacWrite_ = 0, dacRead_ = 0, dacComponent_ = 0, dacState_ = 0;
  uint8_t status_ = 0;
  uint32_t latch_ = 0;  // the four latches, byte p of plane p
  PlaneWrite write_;
  PlanarWindow planarRead_, planarWrite_;
  std::array<Window, 2> windows_{};
  int windowCount_ = 0;
  uint32_t readBank_ = 0, writeBank_ = 0, textOffset_ = 0;
  ModeInfo mode_;
  std::vector<ModeInfo> extendedModes_;
  bool fullRatePixels_ = false;
  uint64_t changes_ = 0;
};

// ---- inline: the register and memory accesses of per-pixel planar drawing --

namespace planes {

// The 32-bit plane words take plane p's byte from memory byte o*4 + p.
static_assert(std::endian::native == std::endian::little);

// A byte in every plane.
constexpr uint32_t EveryPlane(uint8_t byte) { return byte * 0x01010101u; }

// One bit per plane (bits 0-3) as FFh in that plane's byte.
inline constexpr std::array<uint32_t, 16> kPlaneBytes = [] {
  std::array<uint32_t, 16> table{};
  for (uint32_t bits = 0; bits < 16; ++bits)
    for (int p = 0; p < 4; ++p)
      if (bits & (1u << p)) table[bits] |= 0xFFu << 8 * p;
  return table;
}();
constexpr uint32_t PlaneBytes(uint8_t bits) { return kPlaneBytes[bits & 0x0F]; }

}  // namespace planes

inline void Adapter::Out16(uint16_t port, uint16_t value) {
  const uint8_t index = uint8_t(value), data = uint8_t(value >> 8);
  if (HasGraphicsController()) {
    // Each file on a path of its own, so that the one a planar row writer
    // takes for every pixel (GR08) tests nothing of the others.
    if (port == 0x3CE) {
      gr_.index = index;
      return WriteIndexed(gr_, RegisterFile::Graphics, index, data);
    }
    if (port == 0x3C4) {
      sr_.index = index;
      return WriteIndexed(sr_, RegisterFile::Sequencer, index, data);
    }
  }
  OutBytes(port, value);
}

// A register without lock, hook or write protection is stored here; the
// others take the checked path.
inline void Adapter::WriteIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value) {
  const RegisterDefinition& definition = regs.definition[index];
  if ((definition.flags & (kLockable | kWriteHook)) || file == RegisterFile::Crtc)
    return WriteCheckedIndexed(regs, file, index, value);
  if (definition.flags & kPresent) StoreIndexed(regs, file, index, value, definition.writable);
}

inline void Adapter::StoreIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value,
                                  uint8_t writable) {
  // A fully writable register is stored without reading it back: drawing
  // writes the bit mask for every pixel, and the read would chain them.
  const uint8_t stored = writable == 0xFF ? value : uint8_t((regs.value[index] & ~writable) | (value & writable));
  NoteChange();
  const bool graphics = file == RegisterFile::Graphics;
  if (graphics && index == 0x08) {
    regs.value[index] = stored;
    write_.bitMask = planes::EveryPlane(stored);  // set for every pixel by planar drawing: alone
    return;
  }
  if (regs.value[index] == stored) return;  // the access path stands
  regs.value[index] = stored;
  if (graphics && index <= 0x01) {
    // Set/reset and its enable, which the BIOS's pixel write sets: alone.
    (index == 0x00 ? write_.setReset : write_.enableSetReset) = planes::PlaneBytes(stored);
  } else if (file != RegisterFile::Crtc) {
    UpdateAccessPath(graphics && index == 0x06);
  }
}

inline uint8_t Adapter::ReadPlanes(uint32_t planeOffset, int plane) {
  std::memcpy(&latch_, &memory_[(planeOffset & planeMask_) * 4], 4);
  if (gr_.value[5] & 0x08) return CompareColours();
  return uint8_t(latch_ >> 8 * (plane & 3));
}

// GR00, fully writable on every board, is stored as its register write
// stores it, without a test of its old value: a picture's colours change
// from pixel to pixel. GR01, GR03 and GR08 are written only where they
// differ, which from the second pixel on they no longer do.
inline void Adapter::WriteBiosPixel(uint32_t planeOffset, uint8_t bit, uint8_t colour) {
  uint8_t* p = &memory_[(planeOffset & planeMask_) * 4];
  std::memcpy(&latch_, p, 4);
  const uint32_t setReset = planes::PlaneBytes(colour);
  uint32_t data = setReset;
  if (colour & 0x80) data ^= latch_;
  const uint32_t bits = planes::EveryPlane(bit);
  const uint32_t word = (data & bits) | (latch_ & ~bits);
  std::memcpy(p, &word, 4);
  NoteChange();
  gr_.value[0x00] = uint8_t(colour & 0x0F);
  write_.setReset = setReset;
  if ((gr_.value[0x01] | gr_.value[0x03]) != 0x00 || gr_.value[0x08] != 0xFF) [[unlikely]]
    EndBiosPixelWrites();
}

inline void Adapter::WritePlanes(uint32_t planeOffset, uint8_t planes, uint8_t value) {
  write_.writer(*this, planeOffset, planes, value);
}

inline uint8_t Adapter::ReadVideo(uint32_t linear) {
  const uint32_t offset = linear - planarRead_.base;
  if (offset < planarRead_.size) return ReadPlanes(offset + readBank_, gr_.value[4]);
  return ReadDecoded(linear);
}

inline void Adapter::WriteVideo(uint32_t linear, uint8_t value) {
  const uint32_t offset = linear - planarWrite_.base;
  if (offset < planarWrite_.size) return WritePlanes(offset + writeBank_, sr_.value[2], value);
  WriteDecoded(linear, value);
}

}  // namespace pc
