// SetBank: moves the 64 KB window at A000h to bank n with the register
// sequence of the chipset that ChipsetId names, interrupts disabled.
#include "display/chipset_procedures.h"
#include "display/display.h"
#include "display/registers.h"
#include "platform/bios.h"
#include "platform/cpu.h"
#include "platform/ports.h"

namespace display {

namespace {

using platform::In8;
using platform::Out16;
using platform::Out8;

// The Miscellaneous Output register with bit 5 set or cleared.
void SetMiscBit5(bool set) {
  const uint8_t misc = uint8_t((In8(0x3CC) & 0xDF) | (set ? 0x20 : 0));
  Out8(0x3C2, misc);
}

// The bank number in units of the chipset's register step, low 8 bits.
uint8_t Scaled(uint16_t n) { return uint8_t(n * (64 / Chipsets[ChipsetId].BankGranularity)); }

}  // namespace

namespace chips {

void NoBankRegister(uint16_t) {}

void EverexBank(uint16_t n) {
  const uint8_t sr08 = ReadIndexed(0x3C4, 0x08);
  WriteIndexed(0x3C4, 0x08, uint8_t((sr08 & 0x7F) | ((n & 1) ? 0x80 : 0)));
  SetMiscBit5((n & 2) == 0);
}

void AcuMosBank(uint16_t n) {
  WriteIndexed(0x3C4, 0x06, 0x12);
  WriteIndexed(0x3CE, 0x09, Scaled(n));
}

void ParadiseBank(uint16_t n) {
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x09, Scaled(n));
}

void TridentBank(uint16_t n) {
  WriteIndexed(0x3CE, 0x06, uint8_t(ReadIndexed(0x3CE, 0x06) | 0x04));
  ReadIndexed(0x3C4, 0x0B);  // switches the extended registers to their new meaning
  WriteIndexed(0x3C4, 0x0E, uint8_t(n ^ 0x02));
}

void Tseng3000Bank(uint16_t n) { Out8(0x3CD, uint8_t(0x40 | (n & 0x07) * 8 | (n & 0x07))); }

void Tseng4000Bank(uint16_t n) {
  Out8(0x3BF, 0x03);
  Out8(0x3D8, 0xA0);
  Out8(0x3CD, uint8_t((n & 0x0F) * 0x11));
}

void VgaWonderBank(uint16_t n) {
  const uint8_t b2 = ReadIndexed(0x1CE, 0xB2);
  WriteIndexed(0x1CE, 0xB2, uint8_t((b2 & 0xE1) | (n * 2)));
}

void AheadABank(uint16_t n) {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  SetMiscBit5((n & 1) != 0);
  Out8(0x3CF, 0x00);
  const uint8_t bank = In8(0x3D0);
  Out16(0x3CF, uint16_t(((bank & 0xF8) | (n >> 1)) << 8));
}

void AheadBBank(uint16_t n) {
  WriteIndexed(0x3CE, 0x0F, 0x20);
  WriteIndexed(0x3CE, 0x0D, uint8_t(n * 16 | n));
}

void OakBank(uint16_t n) { WriteIndexed(0x3DE, 0x11, uint8_t((n & 0x0F) * 0x11)); }

void Video7Bank(uint16_t n) {
  const uint8_t m = uint8_t(n & 0x0F);
  WriteIndexed(0x3C4, 0x06, 0xEA);
  WriteIndexed(0x3C4, 0xF9, uint8_t(m & 0x01));
  const uint8_t f6 = ReadIndexed(0x3C4, 0xF6);
  WriteIndexed(0x3C4, 0xF6, uint8_t((f6 & 0xF0) | (m & 0x0C) | ((m & 0x0C) >> 2)));
  SetMiscBit5((m & 0x02) != 0);
}

void CAndTBank(uint16_t n) {
  Out16(0x46E8, 0x001E);
  Out16(0x0103, 0x0080);
  Out16(0x46E8, 0x000E);
  WriteIndexed(0x3D6, 0x10, Scaled(n));
}

void GenoaBank(uint16_t n) { WriteIndexed(0x3C4, 0x06, uint8_t(0x40 | n * 8 | n)); }

void NcrBank(uint16_t n) {
  WriteIndexed(0x3C4, 0x18, Scaled(n));
  WriteIndexed(0x3C4, 0x19, 0x00);
}

void CompaqBank(uint16_t n) {
  WriteIndexed(0x3CE, 0x0F, 0x05);
  WriteIndexed(0x3CE, 0x45, Scaled(n));
}

// The window position in the BIOS's own granularity, as its 4F01h answer gave it.
void VesaBank(uint16_t n) {
  platform::Regs regs;
  regs.ax = 0x4F05;
  regs.bx = 0x0000;
  regs.dx = uint16_t(n * VesaWindowStep);
  platform::Int10(regs);
}

}  // namespace chips

void SetBank(uint16_t bank) {
  platform::DisableInterrupts();
  DisplayState.CurrentBank = bank;
  Chipsets[ChipsetId].SetBank(bank);
  platform::EnableInterrupts();
}

}  // namespace display
