/*
 * Turns a chip's tables into a board and lists the SVGA boards by name. The constructor applies
 * the model; AttachVesa may then lay a VESA BIOS over the finished board. At run time INT 10h
 * calls go to that BIOS or to the chip's own handler, and a mode set ends in ResetChip. Boards
 * with a single bank register derive their window offsets from its stored value.
 */
#include "machine/pc/adapters/svga.h"

#include <algorithm>

#include "machine/pc/adapters/vesa.h"
#include "platform/bios.h"

namespace pc {

SvgaAdapter::SvgaAdapter(const ChipModel& model) : VgaAdapter(model.memoryKB * 1024), maker_(model.maker) {
  for (const ExtensionRegister& r : model.registers) Define(r.file, r.index, r.definition);
  for (const ModeInfo& m : model.modes) AddExtendedMode(m);
  // The copy does not enlarge the ROM, so offset plus length must stay inside the image the base
  // class has set up.
  for (const RomPatch& p : model.rom) std::copy(p.bytes.begin(), p.bytes.end(), RomBytes().begin() + p.offset);
}

// Defined here, where VesaBios is a complete type: unique_ptr needs that to delete it, and the
// header only declares the class.
SvgaAdapter::~SvgaAdapter() = default;

void SvgaAdapter::AttachVesa(uint16_t granularityKB) {
  vesa_ = std::make_unique<VesaBios>(granularityKB, MemorySize());
  for (const ModeInfo& m : vesa_->Offered()) AddExtendedMode(m);
  vesa_->Install(RomBytes(), maker_);
}

bool SvgaAdapter::Int10(StandardBios& bios, platform::Regs& regs) {
  // With a VESA BIOS attached, AH=4Fh never reaches ChipBios and counts as served whatever Call
  // reports in the registers.
  if (vesa_ && regs.ah() == 0x4F) {
    vesa_->Call(bios, *this, regs);
    return true;
  }
  return ChipBios(bios, regs);
}

void SvgaAdapter::AfterModeSet(const ModeInfo& mode) { ResetChip(mode, IsExtended(mode)); }

void SingleBankAdapter::RegisterWritten(RegisterFile file, uint8_t index, uint8_t) {
  if (file == bank_.file && index == bank_.index) UpdateBanks();
}

void SingleBankAdapter::ResetChip(const ModeInfo&, bool) {
  // Poke only stores the value and runs no write hook, so the window has to be moved explicitly
  // afterwards.
  Poke(bank_.file, bank_.index, 0x00);
  UpdateBanks();
}

void SingleBankAdapter::UpdateBanks() {
  // For a 1000h unit, register value 10h gives offset 10000h, the second 64 KB of video memory.
  const uint32_t offset = Value(bank_.file, bank_.index) * bank_.unitBytes;
  SetBankOffsets(offset, offset);
  if (bank_.textWindow) SetTextWindowOffset(offset);
}

namespace {

std::unique_ptr<Adapter> MakeVesaVga(uint16_t granularityKB) {
  auto board = std::make_unique<SvgaAdapter>(
      ChipModel{.memoryKB = 1024, .registers = {}, .modes = {}, .rom = {}, .maker = "IBM VGA"});
  board->AttachVesa(granularityKB);
  return board;
}

}  // namespace

const std::vector<AdapterEntry>& SvgaCatalog() {
  // AdapterEntry::make takes no arguments, so the two VESA rows fix their step size in captureless
  // lambdas.
  static const std::vector<AdapterEntry> catalog = {
      {"tseng4000", "Tseng Labs ET4000, 1 MB", MakeTseng4000},
      {"tseng3000", "Tseng Labs ET3000, 512 KB", MakeTseng3000},
      {"paradise", "Paradise / Western Digital WD90C11, 1 MB", MakeParadise},
      {"trident8800", "Trident TVGA 8800CS, 1 MB", MakeTrident8800},
      {"trident8900", "Trident TVGA 8900C, 1 MB", MakeTrident8900},
      {"video7", "Video Seven (Headland HT208), 1 MB", MakeVideo7},
      {"vgawonder", "ATI VGA Wonder (28800-4), 1 MB", MakeVgaWonder},
      {"everex", "Everex Viewpoint, 1 MB", MakeEverex},
      {"acumos", "AcuMOS AVGA, 1 MB", MakeAcuMos},
      {"aheada", "Ahead Systems V5000 A, 1 MB", MakeAheadA},
      {"aheadb", "Ahead Systems V5000 B, 1 MB", MakeAheadB},
      {"oak", "Oak Technology OTI-077, 1 MB", MakeOak},
      {"ct", "Chips & Technologies 82C452, 1 MB", MakeChipsAndTech},
      {"genoa", "Genoa 6400 (own chip), 512 KB", MakeGenoa},
      {"ncr", "NCR 77C22E, 1 MB", MakeNcr},
      {"compaq", "Compaq QVision 1024, 1 MB", MakeCompaq},
      {"cirrus", "Cirrus Logic CL-GD 510/520, 1 MB", MakeCirrus},
      {"s3", "S3 86C928, 1 MB (no register probe finds it)", MakeS3},
      {"vbe", "IBM VGA with 1 MB and a VESA BIOS 1.2 (64 KB window steps); any SVGA name+vbe adds it to that board",
       [] { return MakeVesaVga(64); }},
      {"vbe4k", "IBM VGA with 1 MB and a VESA BIOS 1.2 (4 KB window steps); any SVGA name+vbe4k likewise",
       [] { return MakeVesaVga(4); }},
  };
  return catalog;
}

// Splits at the first plus sign: "paradise+vbe4k" becomes board "paradise" with 4 KB steps, while
// a second suffix makes the name unknown.
std::unique_ptr<Adapter> MakeVesaVariant(const std::string& name) {
  const size_t plus = name.find('+');
  if (plus == std::string::npos) return nullptr;
  const std::string suffix = name.substr(plus + 1);
  if (suffix != "vbe" && suffix != "vbe4k") return nullptr;
  const std::string board = name.substr(0, plus);
  const auto& catalog = SvgaCatalog();
  const auto entry =
      std::find_if(catalog.begin(), catalog.end(), [&](const AdapterEntry& e) { return e.name == board; });
  // The plain VESA rows already carry the extension, so they are refused rather than given a
  // second one.
  if (entry == catalog.end() || board == "vbe" || board == "vbe4k") return nullptr;
  std::unique_ptr<Adapter> adapter = entry->make();
  // Every board of this catalog is an SvgaAdapter.
  static_cast<SvgaAdapter&>(*adapter).AttachVesa(suffix == "vbe" ? 64 : 4);
  return adapter;
}

}  // namespace pc
