/*
 * Emulates a PC display adapter at the level of its ports and video memory. Port accesses arrive
 * at In and Out, which choose a register by port and adapter class and pass what they don't take
 * to the extension hooks. Memory accesses turn a linear address into a window, add the bank or
 * text offset, and then address bytes directly or through four planes, with plane k in byte k of
 * each group of four. Register writes refresh the cached window table and the direct-write flag,
 * so memory accesses need not decode those registers again.
 */
#include "platform/pc/adapters/adapter.h"

#include <algorithm>
#include <cstring>

namespace pc {

// planeMask_ wraps plane offsets by masking, which needs a memory size that is a power of two:
// 262144 bytes give 65536 offsets and the mask 0xFFFF.
Adapter::Adapter(AdapterClass adapterClass, uint32_t memoryBytes)
    : class_(adapterClass), memory_(memoryBytes, 0), planeMask_(memoryBytes / 4 - 1) {
  UpdateWindows();
}

IndexedRegisters& Adapter::File(RegisterFile file) {
  switch (file) {
    case RegisterFile::Sequencer: return sr_;
    case RegisterFile::Graphics: return gr_;
    default: return cr_;
  }
}

// The reset value is stored directly, so neither the write hook nor the change counter sees it.
void Adapter::Define(RegisterFile file, uint8_t index, RegisterSpec spec) {
  IndexedRegisters& regs = File(file);
  regs.spec[index] = spec;
  regs.value[index] = spec.reset;
}

void Adapter::DefineRange(RegisterFile file, uint8_t first, uint8_t last, uint8_t flags) {
  // The counter is an int because a uint8_t could never pass a last index of 0xFF.
  for (int i = first; i <= last; ++i) Define(file, uint8_t(i), {flags, 0xFF, 0x00});
}

bool Adapter::HasStandardMode(uint16_t number) const {
  return std::find(standardModes_.begin(), standardModes_.end(), number) != standardModes_.end();
}

// Decides whether the CRTC group answers at 3D4h or 3B4h. In the default case bit 0 of the
// miscellaneous register moves it at run time.
bool Adapter::ColorPorts() const {
  switch (class_) {
    case AdapterClass::Mda: return false;
    case AdapterClass::Cga:
    case AdapterClass::Mcga: return true;
    default: return misc_ & 0x01;
  }
}

// ---- ports ----------------------------------------------------------------

uint8_t Adapter::In(uint16_t port) {
  const bool gc = HasGraphicsController();
  const bool vga = class_ == AdapterClass::Vga;
  const uint16_t crtc = ColorPorts() ? 0x3D4 : 0x3B4;
  // On the three classes left out here the index can't be read back, and the access ends in
  // ExtensionIn.
  if (port == crtc && class_ != AdapterClass::Cga && class_ != AdapterClass::Mda && class_ != AdapterClass::Ega)
    return cr_.index;
  if (port == crtc + 1) return ReadIndexed(cr_, RegisterFile::Crtc);
  if (port == crtc + 6) return InputStatus();
  switch (port) {
    case 0x3C0: if (vga) return arIndex_; break;
    case 0x3C1: if (vga) return (arIndex_ & 0x1F) <= 0x14 ? ar_[arIndex_ & 0x1F] : 0xFF; break;
    case 0x3C4: if (vga) return sr_.index; break;
    case 0x3C5: if (gc) return ReadIndexed(sr_, RegisterFile::Sequencer); break;
    case 0x3CE: if (vga) return gr_.index; break;
    case 0x3CF: if (gc) return ReadIndexed(gr_, RegisterFile::Graphics); break;
    case 0x3CC: if (vga) return misc_; break;
    case 0x3C6: if (HasDac()) return pelMask_; break;
    case 0x3C7: if (HasDac()) return dacState_; break;
    case 0x3C8: if (HasDac()) return dacWrite_; break;
    case 0x3C9: if (HasDac()) return ReadDacData(); break;
    default: break;
  }
  return ExtensionIn(port);
}

// A port whose class test fails breaks out of the switch and reaches ExtensionOut, just like a
// port with no case.
void Adapter::Out(uint16_t port, uint8_t value) {
  const bool gc = HasGraphicsController();
  const uint16_t crtc = ColorPorts() ? 0x3D4 : 0x3B4;
  if (port == crtc) { cr_.index = value; return; }
  if (port == crtc + 1) { WriteIndexed(cr_, RegisterFile::Crtc, cr_.index, value); return; }
  const bool cgaRegs = class_ == AdapterClass::Cga || class_ == AdapterClass::Mcga || class_ == AdapterClass::Mda;
  if (cgaRegs && port == crtc + 4) { SetCgaMode(value); return; }
  if (cgaRegs && port == crtc + 5 && class_ != AdapterClass::Mda) { SetCgaColor(value); return; }
  switch (port) {
    case 0x3C0: if (gc) { WriteAttribute(value); return; } break;
    case 0x3C2: if (gc) { SetMisc(value); return; } break;
    case 0x3C4: if (gc) { sr_.index = value; return; } break;
    case 0x3C5: if (gc) { WriteIndexed(sr_, RegisterFile::Sequencer, sr_.index, value); return; } break;
    case 0x3CE: if (gc) { gr_.index = value; return; } break;
    case 0x3CF: if (gc) { WriteIndexed(gr_, RegisterFile::Graphics, gr_.index, value); return; } break;
    case 0x3C6: if (HasDac()) { SetPelMask(value); return; } break;
    // Reads and writes share dacComponent_, so setting either index restarts the red, green, blue
    // sequence for both.
    case 0x3C7: if (HasDac()) { dacRead_ = value; dacComponent_ = 0; dacState_ = 0x03; return; } break;
    case 0x3C8: if (HasDac()) { dacWrite_ = value; dacComponent_ = 0; dacState_ = 0x00; return; } break;
    case 0x3C9: if (HasDac()) { WriteDacData(value); return; } break;
    default: break;
  }
  ExtensionOut(port, value);
}

// Absent, unreadable and locked registers read as FFh. A read hook receives the stored value and
// its result replaces it for this read only.
uint8_t Adapter::ReadIndexed(IndexedRegisters& regs, RegisterFile file) {
  const uint8_t i = regs.index;
  const RegisterSpec& spec = regs.spec[i];
  if (!(spec.flags & kPresent) || !(spec.flags & kReadable)) return 0xFF;
  if ((spec.flags & kLockable) && Locked(file, i, false)) return 0xFF;
  if (spec.flags & kReadHook) return RegisterRead(file, i, regs.value[i]);
  return regs.value[i];
}

// The write hook runs last, so it finds the merged value stored and the windows and write path
// already up to date. A write to an absent or locked register changes nothing and isn't counted.
void Adapter::WriteIndexed(IndexedRegisters& regs, RegisterFile file, uint8_t index, uint8_t value) {
  const RegisterSpec& spec = regs.spec[index];
  if (!(spec.flags & kPresent)) return;
  if ((spec.flags & kLockable) && Locked(file, index, true)) return;
  uint8_t writable = spec.writable;
  // CR11 bit 7 write-protects CR00-CR07, all but the line-compare bit of CR07.
  if (file == RegisterFile::Crtc && class_ == AdapterClass::Vga && index < 8 && (cr_.value[0x11] & 0x80))
    writable &= index == 7 ? 0x10 : 0x00;
  // Bits outside the writable mask keep their old value: old A5h, written 3Ch, mask 0Fh gives A0h
  // | 0Ch = ACh.
  regs.value[index] = uint8_t((regs.value[index] & ~writable) | (value & writable));
  ++changes_;
  if (file == RegisterFile::Graphics && (index == 0x06)) UpdateWindows();
  if (file != RegisterFile::Crtc) UpdateWritePath();
  if (spec.flags & kWriteHook) RegisterWritten(file, index, regs.value[index]);
}

// One port takes index and data in turn, and arData_ tells which comes next. It flips even when
// the index is above 14h and the data is dropped, so the sequence stays in step; reading Input
// Status 1 returns it to index.
void Adapter::WriteAttribute(uint8_t value) {
  if (!arData_) {
    arIndex_ = value & 0x3F;
  } else if ((arIndex_ & 0x1F) <= 0x14) {
    ar_[arIndex_ & 0x1F] = value;
    ++changes_;
  }
  arData_ = !arData_;
}

// Bypasses the index/data flip-flop, so a port sequence in progress isn't disturbed.
void Adapter::SetAr(uint8_t i, uint8_t v) {
  ar_[i & 0x1F] = v;
  ++changes_;
}

// The value is stored before the hook runs, so a hook that asks ColorPorts already gets the new
// CRTC address.
void Adapter::SetMisc(uint8_t v) {
  misc_ = v;
  ++changes_;
  RegisterWritten(RegisterFile::Misc, 0, v);
}

void Adapter::SetDac(uint8_t i, uint8_t r, uint8_t g, uint8_t b) {
  dac_[i * 3] = r & 0x3F;
  dac_[i * 3 + 1] = g & 0x3F;
  dac_[i * 3 + 2] = b & 0x3F;
  ++changes_;
}

uint8_t Adapter::ReadDacData() {
  const uint8_t v = dac_[dacRead_ * 3 + dacComponent_];
  if (++dacComponent_ == 3) { dacComponent_ = 0; ++dacRead_; }
  return v;
}

// The index steps on after the third component: with write index 5, three bytes fill dac_[15] to
// dac_[17] and the index becomes 6.
void Adapter::WriteDacData(uint8_t value) {
  dac_[dacWrite_ * 3 + dacComponent_] = value & 0x3F;
  ++changes_;
  if (++dacComponent_ == 3) { dacComponent_ = 0; ++dacWrite_; }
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
  // Replaces the whole window table. Each entry holds the base, the exclusive end, the offset mask
  // and whether the bank applies. A mask smaller than the span makes memory repeat: with 3FFFh,
  // BC000h reaches the same byte as B8000h.
  auto fixed = [this](std::initializer_list<Window> list) {
    windowCount_ = 0;
    for (const Window& w : list) windows_[windowCount_++] = w;
  };
  switch (class_) {
    case AdapterClass::Mda: fixed({{0xB0000, 0xB8000, 0x0FFF, false}}); break;
    case AdapterClass::Cga: fixed({{0xB8000, 0xC0000, 0x3FFF, false}}); break;
    case AdapterClass::Mcga: fixed({{0xA0000, 0xB0000, 0xFFFF, true}, {0xB8000, 0xC0000, 0x7FFF, false}}); break;
    default:
      // Bits 2 and 3 of graphics register 6 choose the window, so a value of 05h selects case 1,
      // A0000h to AFFFFh.
      switch ((gr_.value[6] >> 2) & 3) {
        case 0: fixed({{0xA0000, 0xC0000, 0x1FFFF, true}}); break;
        case 1: fixed({{0xA0000, 0xB0000, 0xFFFF, true}}); break;
        case 2: fixed({{0xB0000, 0xB8000, 0x7FFF, false}}); break;
        default: fixed({{0xB8000, 0xC0000, 0x7FFF, false}}); break;
      }
  }
}

// True when write mode 0, no rotation, no logical function, no set/reset and a full bit mask let
// the CPU byte reach the planes unchanged, so WritePlanes can skip the latches.
void Adapter::UpdateWritePath() {
  directWrite_ = (gr_.value[5] & 3) == 0 && (gr_.value[3] & 0x1F) == 0 && (gr_.value[1] & 0x0F) == 0 &&
                 gr_.value[8] == 0xFF;
}

void Adapter::SetBankOffsets(uint32_t readOffset, uint32_t writeOffset) {
  readBank_ = readOffset;
  writeBank_ = writeOffset;
}

void Adapter::SetTextWindowOffset(uint32_t offset) { textOffset_ = offset; }

const Adapter::Window* Adapter::FindWindow(uint32_t linear) const {
  for (int i = 0; i < windowCount_; ++i)
    if (linear >= windows_[i].base && linear < windows_[i].end) return &windows_[i];
  return nullptr;
}

bool Adapter::DecodeWindow(uint32_t linear, uint32_t bank, uint32_t& address) const {
  const Window* w = FindWindow(linear);
  if (!w) return false;
  // Linear A0010h with bank 10000h gives 10010h. Windows that aren't banked add the text offset
  // instead.
  address = ((linear - w->base) & w->mask) + (w->banked ? bank : textOffset_);
  return true;
}

// Loads all four latches whichever plane or read mode is asked for, because a later masked or
// latch-copy write takes its bits from them.
uint8_t Adapter::ReadPlanes(uint32_t planeOffset, int plane) {
  const uint8_t* p = &memory_[(planeOffset & planeMask_) * 4];
  std::memcpy(latch_.data(), p, 4);
  if (!(gr_.value[5] & 0x08)) return latch_[plane & 3];
  // Read mode 1: bits where every plane that colour-don't-care enables matches colour compare.
  uint8_t result = 0xFF;
  for (int k = 0; k < 4; ++k) {
    // A plane matches where its bits equal its compare bit: latch F0h against 1 leaves F0h. With
    // no plane enabled the result stays FFh.
    if (gr_.value[7] & (1 << k)) result &= uint8_t(~(latch_[k] ^ ((gr_.value[2] >> k) & 1 ? 0xFF : 0x00)));
  }
  return result;
}

void Adapter::WritePlanes(uint32_t planeOffset, uint8_t planes, uint8_t value) {
  uint8_t* p = &memory_[(planeOffset & planeMask_) * 4];
  ++changes_;
  if (directWrite_) {
    for (int k = 0; k < 4; ++k)
      if (planes & (1 << k)) p[k] = value;
    return;
  }
  const uint8_t* g = gr_.value.data();
  const int rotate = g[3] & 7;
  // The & 7 keeps the left shift at 0 when there is no rotation. 81h rotated by 1 gives 40h | 80h
  // = C0h.
  const uint8_t rotated = uint8_t((value >> rotate) | (value << ((8 - rotate) & 7)));
  uint8_t mask = g[8];
  const int writeMode = g[5] & 3;
  for (int k = 0; k < 4; ++k) {
    if (!(planes & (1 << k))) continue;
    const uint8_t setReset = (g[0] >> k) & 1 ? 0xFF : 0x00;
    uint8_t data;
    switch (writeMode) {
      case 0: data = (g[1] >> k) & 1 ? setReset : rotated; break;
      // Write mode 1 ignores the CPU byte and the bit mask, and copies what the last read latched.
      case 1: p[k] = latch_[k]; continue;
      case 2: data = (value >> k) & 1 ? 0xFF : 0x00; break;
      default: data = setReset; break;
    }
    // In write mode 3 the rotated CPU byte narrows the bit mask, and the colour comes from
    // set/reset.
    const uint8_t bits = writeMode == 3 ? uint8_t(mask & rotated) : mask;
    switch ((g[3] >> 3) & 3) {
      case 1: data &= latch_[k]; break;
      case 2: data |= latch_[k]; break;
      case 3: data ^= latch_[k]; break;
      default: break;
    }
    // Bits outside the mask come from the latches, not from memory, so a program must read the
    // address first to keep its other pixels.
    p[k] = uint8_t((data & bits) | (latch_[k] & ~bits));
  }
}

uint8_t Adapter::ReadVideo(uint32_t linear) {
  uint32_t a;
  if (!DecodeWindow(linear, readBank_, a)) return 0xFF;
  if (!HasGraphicsController()) return memory_[a % memory_.size()];
  // Chained layout: the low two address bits pick the plane, so 13h is offset 4, plane 3.
  if (sr_.value[4] & 0x08) return ReadPlanes(a >> 2, int(a & 3));
  // Odd/even layout: address bit 0 picks the plane within the pair that bit 1 of the read map
  // selects.
  if (gr_.value[5] & 0x10) return ReadPlanes(a & ~1u, (gr_.value[4] & 2) | int(a & 1));
  return ReadPlanes(a, gr_.value[4] & 3);
}

void Adapter::WriteVideo(uint32_t linear, uint8_t value) {
  uint32_t a;
  if (!DecodeWindow(linear, writeBank_, a)) return;
  if (!HasGraphicsController()) {
    memory_[a % memory_.size()] = value;
    ++changes_;
    return;
  }
  const uint8_t mapMask = sr_.value[2];
  if (sr_.value[4] & 0x08) return WritePlanes(a >> 2, uint8_t(mapMask & (1 << (a & 3))), value);
  // Even addresses write planes 0 and 2, odd ones planes 1 and 3, each further limited by the map
  // mask.
  if (!(sr_.value[4] & 0x04)) return WritePlanes(a & ~1u, uint8_t(mapMask & (a & 1 ? 0x0A : 0x05)), value);
  WritePlanes(a, mapMask, value);
}

// Copies a block in one step, or returns false with nothing written when a plain copy could differ
// from byte writes.
bool Adapter::WriteVideoBlock(uint32_t linear, const uint8_t* source, uint32_t count) {
  const Window* w = FindWindow(linear);
  uint32_t a = 0;
  // Only a block that stays inside its window without wrapping, in a plain byte layout.
  if (!w || linear + count > w->end || ((linear - w->base) & w->mask) + count > w->mask + 1 ||
      !DecodeWindow(linear, writeBank_, a))
    return false;
  // In the chained layout offset (a >> 2) * 4 plus plane a & 3 is a itself, so memory is linear
  // once all planes are enabled and bytes pass unchanged.
  const bool plain = !HasGraphicsController() ||
                     ((sr_.value[4] & 0x08) && directWrite_ && (sr_.value[2] & 0x0F) == 0x0F);
  if (!plain || a + count > memory_.size()) return false;
  std::memcpy(&memory_[a], source, count);
  ++changes_;
  return true;
}

// Takes an address already past window and bank, and leaves the latches alone, unlike ReadVideo.
uint8_t Adapter::CpuByte(uint32_t address) const {
  if (!HasGraphicsController()) return memory_[address % memory_.size()];
  const uint8_t* m = memory_.data();
  if (sr_.value[4] & 0x08) return m[address % memory_.size()];
  if (!(sr_.value[4] & 0x04)) return m[((address & ~1u) & planeMask_) * 4 + (address & 1)];
  // Picks the lowest plane the map mask enables, plane 2 for 0Ch, and plane 3 when none is.
  int plane = 0;
  while (plane < 3 && !(sr_.value[2] & (1 << plane))) ++plane;
  return m[(address & planeMask_) * 4 + plane];
}

}  // namespace pc
