// An SVGA board: a plain VGA with more memory, the extension registers,
// ports, ROM bytes, BIOS calls and extended modes of its chip, and optionally
// a VESA BIOS extension in its ROM.
//
// A chip family is a class derived from SvgaAdapter whose constructor passes
// its ChipModel (the numbers: memory, registers, modes, ROM bytes) and whose
// hooks add what is behaviour: locks, bank registers, identification calls.
// Every bank register change ends in Adapter::SetBankOffsets (and, where the
// board offsets the text window too, SetTextWindowOffset), in bytes of video
// memory as a packed 256-colour mode addresses it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "machine/pc/adapters/catalog.h"
#include "machine/pc/adapters/vga.h"

namespace pc {

class VesaBios;

// Extended mode rows (one byte per pixel, or four planes of width / 8 bytes).
constexpr ModeInfo PackedMode(uint16_t number, uint16_t width, uint16_t height, uint16_t bytesPerRow = 0) {
  return {number, Layout::Packed256, width, height, 256, bytesPerRow ? bytesPerRow : width, true};
}
constexpr ModeInfo PlanarMode(uint16_t number, uint16_t width, uint16_t height) {
  return {number, Layout::Planar16, width, height, 16, uint16_t(width / 8), true};
}

struct ExtensionRegister {
  RegisterFile file;
  uint8_t index;
  RegisterDefinition definition;
};

struct RomPatch {
  uint16_t offset;
  std::string bytes;
};

struct ChipModel {
  uint32_t memoryKB = 1024;
  std::vector<ExtensionRegister> registers;
  std::vector<ModeInfo> modes;
  std::vector<RomPatch> rom;
  std::string maker;  // the maker's text a VESA BIOS on this board reports
};

// Register flags of the common kinds of extension register.
constexpr uint8_t kStorage = kPresent | kReadable;
constexpr uint8_t kHooked = kPresent | kReadable | kWriteHook;

class SvgaAdapter : public VgaAdapter {
 public:
  explicit SvgaAdapter(const ChipModel& model);
  ~SvgaAdapter() override;

  // Adds a VESA BIOS extension whose window moves in steps of granularityKB.
  void AttachVesa(uint16_t granularityKB);

  bool Int10(StandardBios& bios, platform::Regs& regs) final;
  void AfterModeSet(const ModeInfo& mode) final;

 protected:
  // The chip's own INT 10h functions; true when the call was served. Those
  // that set a mode do it through bios.SetMode. The pixel write (AH=0Ch) is
  // the standard BIOS's alone and never reaches a chip.
  virtual bool ChipBios(StandardBios& /*bios*/, platform::Regs& /*regs*/) { return false; }
  // After a mode set: the BIOS leaves bank 0 in the window and the chip's
  // mode-dependent enables set for an extended mode.
  virtual void ResetChip(const ModeInfo& /*mode*/, bool /*extended*/) {}
  bool IsExtended(const ModeInfo& mode) const { return HasExtendedMode(mode.number); }
  // Register values as the BIOS sets them, past any lock. For extension
  // registers only: the standard ones feed the adapter's precomputed CPU
  // path, so they are set through SetSr, SetGr and SetCr.
  void Poke(RegisterFile file, uint8_t index, uint8_t value) { File(file).value[index] = value; }
  uint8_t Value(RegisterFile file, uint8_t index) { return File(file).value[index]; }

 private:
  std::unique_ptr<VesaBios> vesa_;
  std::string maker_;
};

// A board whose bank is one indexed register counting in steps of unitBytes,
// for reads and writes alike, and optionally for the text window too.
struct BankRegister {
  RegisterFile file;
  uint8_t index;
  uint32_t unitBytes;
  bool textWindow;
};

class SingleBankAdapter : public SvgaAdapter {
 public:
  SingleBankAdapter(const ChipModel& model, BankRegister bank) : SvgaAdapter(model), bank_(bank) {}
  void RegisterWritten(RegisterFile file, uint8_t index, uint8_t value) override;

 protected:
  void ResetChip(const ModeInfo& mode, bool extended) override;

 private:
  void UpdateBanks();
  BankRegister bank_;
};

// One per board; each chip family's file defines its own.
std::unique_ptr<Adapter> MakeVgaWonder();
std::unique_ptr<Adapter> MakeEverex();
std::unique_ptr<Adapter> MakeCompaq();
std::unique_ptr<Adapter> MakeNcr();
std::unique_ptr<Adapter> MakeTrident8800();
std::unique_ptr<Adapter> MakeTrident8900();
std::unique_ptr<Adapter> MakeVideo7();
std::unique_ptr<Adapter> MakeGenoa();
std::unique_ptr<Adapter> MakeCirrus();
std::unique_ptr<Adapter> MakeParadise();
std::unique_ptr<Adapter> MakeChipsAndTech();
std::unique_ptr<Adapter> MakeTseng3000();
std::unique_ptr<Adapter> MakeTseng4000();
std::unique_ptr<Adapter> MakeAheadA();
std::unique_ptr<Adapter> MakeAheadB();
std::unique_ptr<Adapter> MakeAcuMos();
std::unique_ptr<Adapter> MakeOak();
std::unique_ptr<Adapter> MakeS3();

// The SVGA boards, "vbe" and "vbe4k" (every one an SvgaAdapter).
const std::vector<AdapterEntry>& SvgaCatalog();
// An SVGA board name followed by "+vbe" or "+vbe4k": the board with a VESA
// BIOS extension; nullptr for any other name.
std::unique_ptr<Adapter> MakeVesaVariant(const std::string& name);

}  // namespace pc
