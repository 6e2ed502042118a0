/*
 * Emulates the register ports and video memory shared by several PC display adapter classes,
 * leaving extensions to hooks. Port accesses pass through indexed register files whose definitions
 * decide what can be read, written or locked. The sequencer and graphics values are also expanded
 * into a cached write state and address windows, which UpdateAccessPath must rebuild when those
 * registers change. A CPU access is decoded through a window and bank into a plane offset, then
 * read or merged with the latches. Memory holds four bytes per plane offset, one for each plane,
 * so a single 32-bit word covers all planes.
 */
#include "machine/pc/adapters/adapter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace pc {

using planes::EveryPlane;
using planes::PlaneBytes;

// The plane mask wraps offsets by AND, which needs a power-of-two memory size: 256 KB gives 65536
// offsets and a mask of FFFFh.
Adapter::Adapter(AdapterClass adapterClass, uint32_t memoryBytes)
    : class_(adapterClass), memory_(memoryBytes, 0), planeMask_(memoryBytes / 4 - 1) {
  UpdateAccessPath(true);
}

std::array<uint8_t, 4> Adapter::Latches() const {
  std::array<uint8_t, 4> latches;
  std::memcpy(latches.data(), &latch_, 4);
  return latches;
}

IndexedRegisters& Adapter::File(RegisterFile file) {
  switch (file) {
    case RegisterFile::Sequencer: return sr_;
    case RegisterFile::Graphics: return gr_;
    // Anything other than the sequencer and graphics files lands on the CRTC file.
    default: return cr_;
  }
}

void Adapter::Define(RegisterFile file, uint8_t index, RegisterDefinition definition) {
  IndexedRegisters& regs = File(file);
  regs.definition[index] = definition;
  regs.value[index] = definition.reset;
  // The cached write state and windows are derived from sequencer and graphics registers, so a new
  // reset value there must be carried over; CRTC values play no part in them.
  if (file != RegisterFile::Crtc) UpdateAccessPath(true);
}

void Adapter::DefineRange(RegisterFile file, uint8_t first, uint8_t last, uint8_t flags) {
  // The counter is an int so that a range ending at FFh still ends.
  for (int i = first; i <= last; ++i) Define(file, uint8_t(i), {flags, 0xFF, 0x00});
}

bool Adapter::HasExtendedMode(uint16_t number) const {
  return std::any_of(extendedModes_.begin(), extendedModes_.end(),
                     [&](const ModeInfo& m) { return m.number == number; });
}

bool Adapter::ColorPorts() const {
  switch (class_) {
    case AdapterClass::Mda: return false;
    case AdapterClass::Cga:
    case AdapterClass::Mcga: return true;
    // Bit 0 of the miscellaneous output register moves the CRTC ports between 3B4h and 3D4h.
    default: return misc_ & 0x01;
  }
}

// ---- ports ----------------------------------------------------------------

uint8_t Adapter::In(uint16_t port) {
  // Registers that a class cannot read back are not answered here: their ports fall through to
  // ExtensionIn at the end, as the sequencer index does on an EGA.
  const bool gc = HasGraphicsController();
  const bool vga = class_ == AdapterClass::Vga;
  const uint16_t crtc = ColorPorts() ? 0x3D4 : 0x3B4;
  if (port == crtc && class_ != AdapterClass::Cga && class_ != AdapterClass::Mda && class_ != AdapterClass::Ega)
    return cr_.index;
  if (port == crtc + 1) return ReadIndexed(cr_, RegisterFile::Crtc);
  if (port == crtc + 6) return InputStatus();
  switch (port) {
    case 0x3C0:
      if (vga) return arIndex_;
      break;
    case 0x3C1:
      // The low five bits select the register and 14h is the last one; bit 5 of the index is no
      // part of the selection.
      if (vga) return (arIndex_ & 0x1F) <= 0x14 ? ar_[arIndex_ & 0x1F] : 0xFF;
      break;
    case 0x3C4:
      if (vga) return sr_.index;
      break;
    case 0x3C5:
      if (gc) return ReadIndexed(sr_, RegisterFile::Sequencer);
      break;
    case 0x3CE:
      if (vga) return gr_.index;
      break;
    case 0x3CF:
      if (gc) return ReadIndexed(gr_, RegisterFile::Graphics);
      break;
    case 0x3CC:
      if (vga) return misc_;
      break;
    case 0x3C6:
      if (HasDac()) return pelMask_;
      break;
    case 0x3C7:
      if (HasDac()) return dacState_;
      break;
    case 0x3C8:
      if (HasDac()) return dacWrite_;
      break;
    case 0x3C9:
      if (HasDac()) return ReadDacData();
      break;
    default: break;
  }
  return ExtensionIn(port);
}

void Adapter::Out(uint16_t port, uint8_t value) {
  const bool gc = HasGraphicsController();
  const uint16_t crtc = ColorPorts() ? 0x3D4 : 0x3B4;
  if (port == crtc) {
    cr_.index = value;
    return;
  }
  if (port == crtc + 1) {
    WriteIndexed(cr_, RegisterFile::Crtc, cr_.index, value);
    return;
  }
  const bool cgaRegs = class_ == AdapterClass::Cga || class_ == AdapterClass::Mcga || class_ == AdapterClass::Mda;
  // Relative to the CRTC base this is 3D8h, or 3B8h on a monochrome board; the colour register one
  // port higher is left out for the MDA.
  if (cgaRegs && port == crtc + 4) {
    SetCgaMode(value);
    return;
  }
  if (cgaRegs && port == crtc + 5 && class_ != AdapterClass::Mda) {
    SetCgaColor(value);
    return;
  }
  switch (port) {
    case 0x3C0:
      if (gc) {
        WriteAttribute(value);
        return;
      }
      break;
    case 0x3C2:
      if (gc) {
        SetMisc(value);
        return;
      }
      break;
    case 0x3C4:
      if (gc) {
        sr_.index = value;
        return;
      }
      break;
    case 0x3C5:
      if (gc) {
        WriteIndexed(sr_, RegisterFile::Sequencer, sr_.index, value);
        return;
      }
      break;
    case 0x3CE:
      if (gc) {
        gr_.index = value;
        return;
      }
      break;
    case 0x3CF:
      if (gc) {
        WriteIndexed(gr_, RegisterFile::Graphics, gr_.index, value);
        return;
      }
      break;
    case 0x3C6:
      if (HasDac()) {
        SetPelMask(value);
        return;
      }
      break;
    case 0x3C7:
      if (HasDac()) {
        dacRead_ = value;
        // Writing either DAC index restarts at the red component, so a half-finished triple does
        // not shift the colours that follow.
        dacComponent_ = 0;
        dacState_ = 0x03;
        return;
      }
      break;
    case 0x3C8:
      if (HasDac()) {
        dacWrite_ = value;
        dacComponent_ = 0;
        dacState_ = 0x00;
        return;
      }
      break;
    case 0x3C9:
      if (HasDac()) {
        WriteDacData(value);
        return;
      }
      break;
    default: break;
  }
  ExtensionOut(port, value);
}

// A word write is two byte writes, low byte first: 0F02h to 3C4h selects sequencer register 2 and
// then stores 0Fh in it.
void Adapter::OutBytes(uint16_t port, uint16_t value) {
  Out(port, uint8_t(value));
  Out(uint16_t(port + 1), uint8_t(value >> 8));
}

uint8_t Adapter::ReadIndexed(IndexedRegisters& regs, RegisterFile file) {
  const uint8_t i = regs.index;
  const RegisterDefinition& definition = regs.definition[i];
  // Absent, write-only and locked registers all read as FFh, and the lock is asked before the read
  // hook runs.
  if (!(definition.flags & kPresent) || !(definition.flags & kReadable)) return 0xFF;
  if ((definition.flags & kLockable) && Locked(file, i, false)) return 0xFF;
  if (definition.flags & kReadHook) return RegisterRead(file, i, regs.value[i]);
  return regs.value[i];
}

void Adapter::WriteCheckedIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value) {
  const RegisterDefinition& definition = regs.definition[index];
  if (!(definition.flags & kPresent)) return;
  if ((definition.flags & kLockable) && Locked(file, index, true)) return;
  uint8_t writable = definition.writable;
  // CR11 bit 7 write-protects CR00-CR07, all but the line-compare bit of CR07.
  if (file == RegisterFile::Crtc && class_ == AdapterClass::Vga && index < 8 && (cr_.value[0x11] & 0x80))
    writable &= index == 7 ? 0x10 : 0x00;
  StoreIndexed(regs, file, index, value, writable);
  // The hook runs after the store and receives the value the register now holds, which can differ
  // from the CPU's byte where bits are not writable.
  if (definition.flags & kWriteHook) RegisterWritten(file, index, regs.value[index]);
}

void Adapter::WriteAttribute(uint8_t value) {
  // Port 3C0h takes index and data in turn. Data for an index above 14h is dropped, yet the
  // flip-flop still turns, so the next write is again taken as an index. Reading the input status
  // forces the index state.
  if (!arData_) {
    arIndex_ = value & 0x3F;
  } else if ((arIndex_ & 0x1F) <= 0x14) {
    ar_[arIndex_ & 0x1F] = value;
    NoteChange();
  }
  arData_ = !arData_;
}

void Adapter::SetAr(uint8_t i, uint8_t v) {
  ar_[i & 0x1F] = v;
  NoteChange();
}

void Adapter::SetMisc(uint8_t v) {
  misc_ = v;
  NoteChange();
  // This register has no definition entry, so the hook is called on every write, with index 0.
  RegisterWritten(RegisterFile::Misc, 0, v);
}

void Adapter::SetDac(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
  dac_[i * 3] = r & 0x3F;
  dac_[i * 3 + 1] = g & 0x3F;
  dac_[i * 3 + 2] = b & 0x3F;
  NoteChange();
}

uint8_t Adapter::ReadDacData() {
  const uint8_t v = dac_[dacRead_ * 3 + dacComponent_];
  // After blue the read index moves on, so a program can read successive colours without setting
  // the index again.
  if (++dacComponent_ == 3) {
    dacComponent_ = 0;
    ++dacRead_;
  }
  return v;
}

void Adapter::WriteDacData(uint8_t value) {
  dac_[dacWrite_ * 3 + dacComponent_] = value & 0x3F;
  NoteChange();
  if (++dacComponent_ == 3) {
    dacComponent_ = 0;
    ++dacWrite_;
  }
}

// Input Status 1: display-enable and retrace bits alternate on every read, so
// that any wait for a retrace edge ends; the read resets the attribute flip-flop.
uint8_t Adapter::InputStatus() {
  arData_ = false;
  status_ ^= 0x09;
  return uint8_t(status_ | (class_ == AdapterClass::Mda ? 0xF0 : 0x00));
}

// ---- video memory ---------------------------------------------------------

void Adapter::UpdateWindows() {
  // Replaces the whole window list; the first entry matters, since UpdateAccessPath considers only
  // that one for the planar windows.
  auto fixed = [this](std::initializer_list<Window> list) {
    windowCount_ = 0;
    for (const Window& w : list) windows_[windowCount_++] = w;
  };
  switch (class_) {
    case AdapterClass::Mda: fixed({{0xB0000, 0xB8000, 0x0FFF, false}}); break;
    case AdapterClass::Cga: fixed({{0xB8000, 0xC0000, 0x3FFF, false}}); break;
    case AdapterClass::Mcga: fixed({{0xA0000, 0xB0000, 0xFFFF, true}, {0xB8000, 0xC0000, 0x7FFF, false}}); break;
    default:
      // Graphics register 6, bits 2-3, picks the memory map; only the maps starting at A0000h are
      // banked, the others use the text offset.
      switch ((gr_.value[6] >> 2) & 3) {
        case 0: fixed({{0xA0000, 0xC0000, 0x1FFFF, true}}); break;
        case 1: fixed({{0xA0000, 0xB0000, 0xFFFF, true}}); break;
        case 2: fixed({{0xB0000, 0xB8000, 0x7FFF, false}}); break;
        default: fixed({{0xB8000, 0xC0000, 0x7FFF, false}}); break;
      }
  }
}

void Adapter::UpdateAccessPath(bool windowsChanged) {
  if (windowsChanged) UpdateWindows();
  const uint8_t* g = gr_.value.data();
  const uint8_t mode = g[5] & 3, function = (g[3] >> 3) & 3;
  // Registers are expanded to one byte per plane here, once per change, so that each memory write
  // can work on whole words.
  write_ = {mode,
            function,
            uint8_t(g[3] & 7),
            PlaneBytes(g[0]),
            PlaneBytes(g[1]),
            EveryPlane(g[8]),
            SelectWriter(mode, function)};
  const Window& w = windows_[0];
  // These windows mark where a CPU address is a plane offset directly. Chain-4 rules out both;
  // odd/even addressing rules out reads through graphics register 5 and writes through sequencer
  // register 4. An empty window stands for none.
  const bool planar = HasGraphicsController() && w.banked && !(sr_.value[4] & 0x08);
  const PlanarWindow window = {w.base, w.end - w.base};
  planarRead_ = planar && !(g[5] & 0x10) ? window : PlanarWindow{};
  planarWrite_ = planar && (sr_.value[4] & 0x04) ? window : PlanarWindow{};
}

void Adapter::SetBankOffsets(uint32_t readOffset, uint32_t writeOffset) {
  readBank_ = readOffset;
  writeBank_ = writeOffset;
}

void Adapter::SetTextWindowOffset(uint32_t offset) { textOffset_ = offset; }

const Adapter::Window* Adapter::FindWindow(uint32_t linear) const {
  // The end address is exclusive, so adjoining windows do not overlap.
  for (int i = 0; i < windowCount_; ++i)
    if (linear >= windows_[i].base && linear < windows_[i].end) return &windows_[i];
  return nullptr;
}

bool Adapter::DecodeWindow(uint32_t linear, uint32_t bank, uint32_t& address) const {
  const Window* w = FindWindow(linear);
  if (!w) return false;
  // The mask is applied before the bank is added, so memory repeats inside a window wider than its
  // mask: on a CGA, BC000h is offset 4000h, which wraps to 0 like B8000h.
  address = ((linear - w->base) & w->mask) + (w->banked ? bank : textOffset_);
  return true;
}

// The four planes' new bytes for a CPU byte, before the map mask.
template <uint8_t Mode, uint8_t Function>
uint32_t Adapter::PlaneData(uint8_t value) const {
  const PlaneWrite& w = write_;
  if constexpr (Mode == 1) {
    // Write mode 1 copies the latches unchanged, ignoring the CPU byte, the function and the bit
    // mask.
    return latch_;
  } else {
    uint32_t data = 0, bits = w.bitMask;
    if constexpr (Mode == 2) {
      data = PlaneBytes(value);
    } else {
      const uint32_t rotated = EveryPlane(std::rotr(value, w.rotate));
      if constexpr (Mode == 0) {
        // Planes enabled for set/reset take their fill value, the others the rotated CPU byte.
        data = (rotated & ~w.enableSetReset) | (w.setReset & w.enableSetReset);
      } else {
        data = w.setReset;
        // In write mode 3 the rotated CPU byte only narrows the bit mask, while the colour comes
        // from set/reset in every plane.
        bits &= rotated;
      }
    }
    if constexpr (Function == 1) data &= latch_;
    if constexpr (Function == 2) data |= latch_;
    if constexpr (Function == 3) data ^= latch_;
    // Bits outside the mask come from the latches: with mask 80h, data FFh and a latch of 0Fh the
    // plane gets 8Fh. The latches must therefore hold the target's bytes if those bits are to be
    // kept.
    return (data & bits) | (latch_ & ~bits);
  }
}

// Merges all four planes in one read and one write of a word; planes missing from the map mask
// keep their bytes. Offsets past the end of memory wrap through the plane mask.
template <uint8_t Mode, uint8_t Function>
void Adapter::WritePlanesIn(Adapter& adapter, uint32_t planeOffset, uint8_t planes, uint8_t value) {
  uint8_t* p = &adapter.memory_[(planeOffset & adapter.planeMask_) * 4];
  const uint32_t enabled = PlaneBytes(planes);
  uint32_t word;
  std::memcpy(&word, p, 4);
  word = (word & ~enabled) | (adapter.PlaneData<Mode, Function>(value) & enabled);
  std::memcpy(p, &word, 4);
  adapter.NoteChange();
}

// Turns set/reset off, returns to plain replacement without rotation and opens the whole bit mask.
// The write mode and the set/reset colour itself are left alone.
void Adapter::EndBiosPixelWrites() {
  SetGr(0x01, 0x00);
  SetGr(0x03, 0x00);
  SetGr(0x08, 0xFF);
}

// Picks the writer compiled for one mode and function, four functions to a mode: mode 2 with
// function 3 is entry 11, which unpacks to 11 / 4 = 2 and 11 % 4 = 3.
Adapter::PlaneWriter Adapter::SelectWriter(uint8_t mode, uint8_t function) {
  static constexpr auto kWriters = []<size_t... I>(std::index_sequence<I...>) {
    return std::array<PlaneWriter, 16>{&WritePlanesIn<uint8_t(I / 4), uint8_t(I % 4)>...};
  }
  (std::make_index_sequence<16>());
  return kWriters[(mode & 3) * 4 + (function & 3)];
}

// Read mode 1: bits where every plane that colour-don't-care enables matches colour compare.
uint8_t Adapter::CompareColours() const {
  // A plane that is not cared about counts as matching everywhere, so with no plane enabled the
  // result is FFh. The two shifts then AND the four plane bytes down into the lowest one.
  uint32_t match = ~(latch_ ^ PlaneBytes(gr_.value[2])) | ~PlaneBytes(gr_.value[7]);
  match &= match >> 16;
  match &= match >> 8;
  return uint8_t(match);
}

// Write mode 0 with nothing but the map mask in play: CPU bytes land as they are.
bool Adapter::DirectWrite() const {
  return write_.mode == 0 && write_.function == 0 && write_.rotate == 0 && write_.enableSetReset == 0 &&
         write_.bitMask == 0xFFFFFFFF;
}

uint8_t Adapter::ReadDecoded(uint32_t linear) {
  uint32_t a;
  if (!DecodeWindow(linear, readBank_, a)) return 0xFF;
  if (!HasGraphicsController()) return memory_[a % memory_.size()];
  // Chain-4 takes the plane from the low two address bits: address 5 is plane 1 at offset 1.
  if (sr_.value[4] & 0x08) return ReadPlanes(a >> 2, int(a & 3));
  // In odd/even reading the low address bit replaces the low bit of the plane select: address 5
  // with select 2 reads plane 3 at offset 4.
  if (gr_.value[5] & 0x10) return ReadPlanes(a & ~1u, (gr_.value[4] & 2) | int(a & 1));
  return ReadPlanes(a, gr_.value[4] & 3);
}

void Adapter::WriteDecoded(uint32_t linear, uint8_t value) {
  uint32_t a;
  if (DecodeWindow(linear, writeBank_, a)) WriteAt(a, value);
}

// The plane offset and the planes that a CPU write at a decoded window
// address reaches: chain-4, odd/even or the plane offset itself.
Adapter::PlaneTarget Adapter::WriteTarget(uint32_t a) const {
  const uint8_t mapMask = sr_.value[2];
  // The map mask still applies in chain-4, so a write to a disabled plane changes nothing.
  if (sr_.value[4] & 0x08) return {a >> 2, uint8_t(mapMask & (1 << (a & 3)))};
  // Even addresses reach planes 0 and 2, odd ones planes 1 and 3, both at the even offset.
  if (!(sr_.value[4] & 0x04)) return {a & ~1u, uint8_t(mapMask & (a & 1 ? 0x0A : 0x05))};
  return {a, mapMask};
}

void Adapter::WriteAt(uint32_t a, uint8_t value) {
  if (!HasGraphicsController()) {
    memory_[a % memory_.size()] = value;
    NoteChange();
    return;
  }
  const PlaneTarget t = WriteTarget(a);
  WritePlanes(t.offset, t.planes, value);
}

// Where no latch logic is in play a block lands in one copy (chain-4 with
// every plane enabled, or a board without planes) or, odd/even, a CPU byte
// pair per plane offset; every other byte takes the write path.
bool Adapter::WriteVideoBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  const Window* w = FindWindow(linear);
  uint32_t a = 0;
  // A block that leaves the window or would wrap inside it is refused before anything is written,
  // and the caller must handle it. On a CGA, two bytes from offset 3FFFh are refused because 4001h
  // exceeds the 4000h bytes available.
  if (!w || linear + count > w->end || ((linear - w->base) & w->mask) + count > w->mask + 1 ||
      !DecodeWindow(linear, writeBank_, a))
    return false;
  const bool gc = HasGraphicsController(), direct = gc && DirectWrite();
  const uint8_t memoryMode = sr_.value[4];
  // In chain-4, plane and offset recombine to the address itself, so a straight copy matches the
  // byte-wise path. Blocks that would run past the end of memory use the loop below, which wraps
  // each byte.
  if ((!gc || (direct && (memoryMode & 0x08) && (sr_.value[2] & 0x0F) == 0x0F)) && a + count <= memory_.size()) {
    std::memcpy(&memory_[a], source, count);
    NoteChange();
    return true;
  }
  uint32_t i = 0;
  if (direct && !(memoryMode & 0x0C) && count > 0) {
    // An odd start is written alone so that the pairs begin on an even address; the loop below
    // picks up a last unpaired byte.
    if (a & 1) WriteAt(a, source[i++]);
    i += WritePairs(a + i, source + i, count - i);
  }
  for (; i < count; ++i) WriteAt(a + i, source[i]);
  return true;
}

// Odd/even without latch logic from an even CPU address: each byte pair is
// one plane offset's even and odd planes, stored at once. Returns the bytes
// written (an unpaired last byte is left).
uint32_t Adapter::WritePairs(uint32_t a, const uint8_t* source, uint32_t count) {
  const uint32_t even = PlaneBytes(sr_.value[2] & 0x05), odd = PlaneBytes(sr_.value[2] & 0x0A);
  uint8_t* const memory = memory_.data();
  const uint32_t planeMask = planeMask_;
  uint32_t i = 0;
  for (; i + 1 < count; i += 2) {
    uint8_t* p = &memory[((a + i) & planeMask) * 4];
    uint32_t word;
    std::memcpy(&word, p, 4);
    word = (word & ~(even | odd)) | (EveryPlane(source[i]) & even) | (EveryPlane(source[i + 1]) & odd);
    std::memcpy(p, &word, 4);
  }
  NoteChange();
  return i;
}

// Finds the byte a CPU address stands for without loading the latches or consulting the read plane
// select, so the emulated state is unchanged. The address is an already decoded one, not a linear
// one.
uint8_t Adapter::CpuByte(uint32_t address) const {
  if (!HasGraphicsController()) return memory_[address % memory_.size()];
  const uint8_t* m = memory_.data();
  if (sr_.value[4] & 0x08) return m[address % memory_.size()];
  if (!(sr_.value[4] & 0x04)) return m[((address & ~1u) & planeMask_) * 4 + (address & 1)];
  // With plain planar addressing the lowest plane enabled in the map mask is used: mask 0Ch gives
  // plane 2. Plane 3 is also the answer when no plane is enabled.
  int plane = 0;
  while (plane < 3 && !(sr_.value[2] & (1 << plane))) ++plane;
  return m[(address & planeMask_) * 4 + plane];
}

}  // namespace pc
