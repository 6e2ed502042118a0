// Finds the SVGA chipset (or a VESA BIOS) of a VGA once per run: a VBE query,
// then the chip probes in a fixed order, each passing the search on when the
// hardware does not answer as its chip would.
#include "display/chipset_procedures.h"
#include "display/display.h"
#include "display/registers.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/farmem.h"
#include "platform/ports.h"
#include "toolkit/screen.h"

namespace display {

namespace {

using platform::In8;
using platform::Out16;
using platform::Out8;

platform::Regs BiosQuery(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
  platform::Regs regs;
  regs.ax = ax;
  regs.bx = bx;
  regs.cx = cx;
  platform::Int10(regs);
  return regs;
}

bool Identify(uint16_t chipset, uint16_t memoryKB) {
  ChipsetId = chipset;
  VideoMemoryKB = memoryKB;
  return true;
}

// Runs the bank test with the candidate in ChipsetId, so that SetBank uses
// its sequence; a candidate whose banks do not differ is rejected.
bool BanksDistinctOn(uint16_t candidate) {
  ChipsetId = candidate;
  // The test switches between banks 1 and 0. On success the candidate stays in ChipsetId; on
  // failure the standard VGA goes back in, so the next probe does not start with a rejected id.
  if (BanksDistinct(1, 0)) return true;
  ChipsetId = StandardVga;
  return false;
}

void QueryVesa() {
  platform::Regs regs;
  regs.ax = 0x4F00;
  regs.esBuffer = VesaInfo.data();
  platform::Int10(regs);
  if (regs.ax == 0x004F) VesaPresent = true;
}

// An ATI extended register, read through the port that the ROM names.
uint8_t ReadAtiRegister(uint16_t port, uint8_t index) {
  // Index and data are two steps on the ports; an interrupt handler selecting another index in
  // between would spoil the read.
  platform::DisableInterrupts();
  const uint8_t value = ReadIndexed(port, index);
  platform::EnableInterrupts();
  return value;
}

}  // namespace

namespace chips {

bool ProbeVgaWonder() {
  if (platform::ReadFar(0xC000, 0x0040) != 0x33 || platform::ReadFar(0xC000, 0x0041) != 0x31) return false;
  // The ROM holds the port with its low byte first: CEh and 01h give 01CEh. It is used only after
  // the two bytes above matched, as the bytes here in another ROM need not be a port.
  const uint16_t port = uint16_t(platform::ReadFar(0xC000, 0x0010) | platform::ReadFar(0xC000, 0x0011) << 8);
  const uint8_t revision = platform::ReadFar(0xC000, 0x0043);
  uint16_t memory = 256;
  if (revision < '3') {
    if (ReadAtiRegister(port, 0xBB) & 0x20) memory = 512;
  } else {
    const uint8_t b0 = ReadAtiRegister(port, 0xB0);
    if (b0 & 0x10) memory = 512;
    if (revision >= '4' && (b0 & 0x08)) memory = 1024;
  }
  return Identify(VgaWonder, memory);
}

bool ProbeEverex() {
  const platform::Regs regs = BiosQuery(0x7000);
  if (regs.al() != 0x70) return false;
  return Identify(Everex, (regs.ch() & 0xC0) ? 512 : 256);
}

bool ProbeCompaq() {
  const platform::Regs regs = BiosQuery(0xBF03);
  if (regs.ax != 0xBF03 || !(regs.cl() & 0x40)) return false;
  return Identify(Compaq, 512);
}

bool ProbeNcr() {
  if (!IndexedBitsWritable(0x3C4, 0x05, 0xFF)) return false;
  // Register 05h acts as a lock: with 00h in it register 10h must refuse writes, with 01h it must
  // accept them. A chip that ignores the lock fails one of the two tests.
  WriteIndexed(0x3C4, 0x05, 0x00);
  if (IndexedBitsWritable(0x3C4, 0x10, 0xFF)) return false;
  WriteIndexed(0x3C4, 0x05, 0x01);
  if (!IndexedBitsWritable(0x3C4, 0x10, 0xFF)) return false;
  return Identify(Ncr, 512);
}

bool ProbeTrident() {
  const uint8_t version = ReadIndexed(0x3C4, 0x0B) & 0x0F;
  if (version == 2) return Identify(Trident8800, 512);
  if (version < 3 || version > 6) return false;
  constexpr std::array<uint16_t, 4> Memory = {256, 512, 1024, 1024};
  return Identify(Trident8900, Memory[ReadIndexed(0x3D4, 0x1F) & 0x03]);
}

bool ProbeVideo7() {
  if (BiosQuery(0x6F00).bx != 0x5637) return false;
  const uint8_t size = BiosQuery(0x6F07).ah() & 0x7F;
  return Identify(Video7, size >= 4 ? 1024 : size >= 2 ? 512 : 256);
}

bool ProbeGenoa() {
  if (!IndexedBitsWritable(0x3D4, 0x2E, 0x03) || !IndexedBitsWritable(0x3C4, 0x06, 0x3F)) return false;
  return Identify(Genoa, 512);
}

bool ProbeCirrus() {
  const uint8_t savedCr0C = ReadIndexed(0x3D4, 0x0C);
  // Register 0Ch is still selected by the read above, so this clears it. The value then found in
  // 1Fh is a key: with its nibbles swapped (ECh becomes CEh) register 06h must read back 00h, and
  // with the key as it is, 01h. 0Ch is put back whether or not the chip was found.
  Out8(0x3D5, 0x00);
  const uint8_t c = ReadIndexed(0x3D4, 0x1F);
  bool found = false;
  WriteIndexed(0x3C4, 0x06, uint8_t(c << 4 | c >> 4));
  if (In8(0x3C5) == 0x00) {
    WriteIndexed(0x3C4, 0x06, c);
    found = In8(0x3C5) == 0x01;
  }
  WriteIndexed(0x3D4, 0x0C, savedCr0C);
  return found && Identify(Cirrus, 256);
}

bool ProbeParadise() {
  if (ReadIndexed(0x3CE, 0x09) != 0x00) return false;
  WriteIndexed(0x3CE, 0x0F, 0x05);
  if (!BanksDistinctOn(Paradise)) return false;
  return Identify(Paradise, (ReadIndexed(0x3CE, 0x0B) & 0x80) ? 512 : 256);
}

bool ProbeCAndT() {
  const platform::Regs regs = BiosQuery(0x5F00);
  if (regs.al() != 0x5F) return false;
  return Identify(CAndT, regs.bh() >= 1 ? 512 : 256);
}

uint16_t Tseng4000Memory() {
  const uint8_t cr37 = ReadIndexed(0x3D4, 0x37);
  if (!(cr37 & 0x08)) return 256;
  if ((cr37 & 0x03) == 2) return 512;
  if ((cr37 & 0x03) == 3) return 1024;
  return 256;
}

bool ProbeTseng() {
  if (IndexedBitsWritable(0x3D4, 0x33, 0x0F)) {
    Out8(0x3BF, 0x03);
    Out8(0x3D8, 0xA0);
    if (!PortBitsWritable(0x3CD, 0xFF)) return false;  // the Tseng 3000 test is not tried
    return Identify(Tseng4000, Tseng4000Memory());
  }
  if (!IndexedBitsWritable(0x3D4, 0x25, 0x1F) || !PortBitsWritable(0x3CD, 0x3F)) return false;
  return Identify(Tseng3000, 512);
}

bool ProbeAhead() {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  // Index 0Fh is still selected, so this reads the register just written; 20h coming back means
  // the A, 21h the B.
  const uint8_t value = In8(0x3CF);
  if (value == 0x20) return Identify(AheadA, 512);
  if (value == 0x21) return Identify(AheadB, 512);
  return false;
}

bool AcuMosExtensionsWritable(bool expected) {
  return IndexedBitsWritable(0x3C4, 0x09, 0xFF) == expected && IndexedBitsWritable(0x3C4, 0x0A, 0xFF) == expected;
}

bool ProbeAcuMos() {
  // The same kind of lock test as in ProbeNcr: both extension registers must refuse writes after
  // 00h and accept them after 12h. The memory size comes from one of them, so it is read last,
  // while they are unlocked.
  WriteIndexed(0x3C4, 0x06, 0x00);
  if (!AcuMosExtensionsWritable(false)) return false;
  WriteIndexed(0x3C4, 0x06, 0x12);
  if (!AcuMosExtensionsWritable(true)) return false;
  if (!BanksDistinctOn(AcuMos)) return false;
  constexpr std::array<uint16_t, 4> Memory = {256, 512, 1024, 2048};
  return Identify(AcuMos, Memory[ReadIndexed(0x3C4, 0x0A) & 0x03]);
}

bool ProbeOak() {
  if (!IndexedBitsWritable(0x3DE, 0x11, 0xFF)) return false;
  const uint8_t r0d = ReadIndexed(0x3DE, 0x0D);
  return Identify(OakTech, (r0d & 0x40) ? 1024 : (r0d & 0x80) ? 512 : 256);
}

}  // namespace chips

namespace {

// One pass of the bank test with a 16-bit pattern on B800:0000.
bool BankTestPasses(uint8_t first, uint8_t second, uint16_t pattern) {
  const uint8_t low = uint8_t(pattern), high = uint8_t(pattern >> 8);
  // If both banks show the same memory, the second write lands on the first: with 1234h, 34h and
  // then 12h are written and the first bank reads back 12h, so firstKept is false.
  SetBank(first);
  const uint8_t a = platform::ReadFar(0xB800, 0);
  platform::WriteFar(0xB800, 0, low);
  SetBank(second);
  const uint8_t b = platform::ReadFar(0xB800, 0);
  platform::WriteFar(0xB800, 0, high);
  SetBank(first);
  const bool firstKept = platform::ReadFar(0xB800, 0) == low;
  SetBank(second);
  const bool secondKept = platform::ReadFar(0xB800, 0) == high;
  // The second bank is restored first. Where both are the same memory, b holds the test byte and
  // only a the original, so a must be written last.
  SetBank(second);
  platform::WriteFar(0xB800, 0, b);
  SetBank(first);
  platform::WriteFar(0xB800, 0, a);
  SetBank(0);
  return firstKept && secondKept;
}

}  // namespace

bool IndexedBitsWritable(uint16_t port, uint8_t index, uint8_t mask) {
  const uint8_t saved = ReadIndexed(port, index);
  WriteIndexed(port, index, mask);
  bool writable = (ReadIndexed(port, index) & mask) == mask;
  // Zeros must stick as well as ones, else a port that always reads FFh would pass. The saved
  // value goes back on either path.
  if (writable) {
    WriteIndexed(port, index, 0x00);
    writable = (ReadIndexed(port, index) & mask) == 0;
  }
  WriteIndexed(port, index, saved);
  return writable;
}

bool PortBitsWritable(uint16_t port, uint8_t mask) {
  const uint8_t saved = In8(port);
  Out8(port, mask);
  bool writable = (In8(port) & mask) == mask;
  if (writable) {
    Out8(port, 0x00);
    writable = (In8(port) & mask) == 0;
  }
  Out8(port, saved);
  return writable;
}

bool BanksDistinct(uint8_t first, uint8_t second) {
  return BankTestPasses(first, second, 0x1234) && BankTestPasses(first, second, 0x4321);
}

void ProbeChipset() {
  ChipsetId = StandardVga;
  VideoMemoryKB = 256;
  QueryVesa();
  bool identified = false;
  // The probes run even when a VESA BIOS answered, since they also find the memory size. ChipsetId
  // turns to Vesa only after them, because the bank tests need the candidate's own id there.
  for (ChipProbe probe : ProbeSequence()) {
    if ((identified = probe())) break;
  }
  if (!identified) {
    ChipsetId = StandardVga;
    VideoMemoryKB = VesaPresent ? 2048 : 256;
  }
  if (VesaPresent) ChipsetId = Vesa;
}

void DetectChipset() {
  if (toolkit::Screen.AdapterClass != toolkit::VgaClass) return;
  // The probes write to screen memory and chip registers, so the mode is noted first and set again
  // at the end, also when the earlier result is reused.
  const uint8_t textMode = uint8_t(toolkit::Screen.CurrentMode);
  if (!Detection.Done) {
    Detection.Done = true;
    ProbeChipset();
    Detection.Result = ChipsetId;
  } else {
    ChipsetId = Detection.Result;
  }
  toolkit::SetTextMode(textMode);
}

// Marks detection as done with this chipset, so a later DetectChipset takes it without a VESA
// query or probes.
void ForceChipset(uint16_t chipset) {
  ChipsetId = chipset;
  Detection = {true, chipset};
}

}  // namespace display
