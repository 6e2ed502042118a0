// The per-chipset procedures that the chipset table names: the register
// sequence that moves the A000h window to a bank, and the probe that
// identifies the chip. Defined in bank_switching.cpp and detection.cpp.
#pragma once
#include <cstdint>

namespace display::chips {

void NoBankRegister(uint16_t n);
void EverexBank(uint16_t n);
void AcuMosBank(uint16_t n);
void ParadiseBank(uint16_t n);
void TridentBank(uint16_t n);
void Tseng3000Bank(uint16_t n);
void Tseng4000Bank(uint16_t n);
void VgaWonderBank(uint16_t n);
void AheadABank(uint16_t n);
void AheadBBank(uint16_t n);
void OakBank(uint16_t n);
void Video7Bank(uint16_t n);
void CAndTBank(uint16_t n);
void GenoaBank(uint16_t n);
void NcrBank(uint16_t n);
void CompaqBank(uint16_t n);
void VesaBank(uint16_t n);

// Each probe returns true when it identified its chip (and set ChipsetId and
// VideoMemoryKB); one probe may tell apart the members of a family.
bool ProbeVgaWonder();
bool ProbeEverex();
bool ProbeCompaq();
bool ProbeNcr();
bool ProbeTrident();
bool ProbeVideo7();
bool ProbeGenoa();
bool ProbeCirrus();
bool ProbeParadise();
bool ProbeCAndT();
bool ProbeTseng();
bool ProbeAhead();
bool ProbeAcuMos();
bool ProbeOak();

}  // namespace display::chips
