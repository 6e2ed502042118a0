// The chipset table: one row per chipset with everything the program knows of
// it. Adding a chipset is a row here, its bank sequence and its probe.
#include "display/chipset_procedures.h"
#include "display/display.h"

namespace display {

namespace {

using namespace chips;

// F1h 640x400, F2h 640x480, F3h 800x600, F4h 800x600, F5h 1024x768, F6h 1024x768.
constexpr std::array<uint16_t, SvgaModeCount> PseudoModeColors = {256, 256, 16, 256, 16, 256};
constexpr uint16_t Absent = 0;

// A table of BIOS mode sets: AX per pseudo-mode (Absent for a missing mode)
// and BL where the chipset takes one.
constexpr SvgaModeTable BiosTable(std::array<uint16_t, SvgaModeCount> ax, std::array<uint8_t, SvgaModeCount> bl = {}) {
  SvgaModeTable table{};
  for (uint16_t k = 0; k < SvgaModeCount; ++k) {
    if (ax[k] != Absent) table[k] = {uint8_t(FirstSvgaMode + k), ax[k], bl[k], PseudoModeColors[k]};
  }
  return table;
}

constexpr std::nullopt_t NoTable = std::nullopt;
constexpr ChipProbe NoProbe = nullptr;

}  // namespace

// Declared extern in display.h, so constant and of external linkage.
// clang-format off
constexpr std::array<ChipsetRow, ChipsetCount> Chipsets = {{
    // SVGA=EGA keeps the standard VGA; with no table, the standard VGA rules.
    {.Id = StandardVga, .Name = "Standard VGA", .Keyword = "EGA", .BankGranularity = 64,
     .SetBank = NoBankRegister, .Modes = NoTable, .Probe = NoProbe, .ProbeOrder = 0},
    {.Id = Cirrus, .Name = "Cirrus", .Keyword = "CIRRUS", .BankGranularity = 64, .SetBank = NoBankRegister,
     .Modes = NoTable, .Probe = ProbeCirrus, .ProbeOrder = 8},
    // The Everex bank sequence reaches four 64 KB banks: the 256-colour modes
    // above 640x400 need more and are left out, so their pictures step down to
    // 640x400 or to the 16-colour mode of their size.
    {.Id = Everex, .Name = "Everex", .Keyword = "EVEREX", .BankGranularity = 64, .SetBank = EverexBank,
     .Modes = BiosTable({0x0070, Absent, 0x0070, Absent, 0x0070, Absent}, {0x14, 0, 0x02, 0, 0x20, 0}),
     .Probe = ProbeEverex, .ProbeOrder = 2},
    {.Id = AcuMos, .Name = "AcuMOS", .Keyword = "ACUMOS", .BankGranularity = 4, .SetBank = AcuMosBank,
     .Modes = BiosTable({0x0059, 0x005F, 0x0058, 0x005C, 0x005D, Absent}), .Probe = ProbeAcuMos,
     .ProbeOrder = 13},
    {.Id = Paradise, .Name = "Paradise", .Keyword = "PARADISE", .BankGranularity = 4, .SetBank = ParadiseBank,
     .Modes = BiosTable({0x005E, 0x005F, 0x0058, 0x005C, 0x005D, Absent}), .Probe = ProbeParadise,
     .ProbeOrder = 9},
    {.Id = Trident8800, .Name = "Trident 8800", .Keyword = "TRIDENT8800", .BankGranularity = 64,
     .SetBank = TridentBank, .Modes = BiosTable({0x005C, 0x005D, 0x005B, 0x005E, 0x005F, Absent}),
     .Probe = ProbeTrident, .ProbeOrder = 5},
    {.Id = Trident8900, .Name = "Trident 8900", .Keyword = "TRIDENT8900", .BankGranularity = 64,
     .SetBank = TridentBank, .Modes = BiosTable({0x005C, 0x005D, 0x005B, 0x005E, 0x005F, 0x0062}),
     .Probe = ProbeTrident, .ProbeOrder = 5},
    {.Id = Tseng3000, .Name = "Tseng 3000", .Keyword = "TSENG3000", .BankGranularity = 64,
     .SetBank = Tseng3000Bank, .Modes = BiosTable({0x002D, 0x002E, 0x0029, 0x0030, 0x0037, Absent}),
     .Probe = ProbeTseng, .ProbeOrder = 11},
    {.Id = Tseng4000, .Name = "Tseng 4000", .Keyword = "TSENG4000", .BankGranularity = 64,
     .SetBank = Tseng4000Bank, .Modes = BiosTable({0x002F, 0x002E, 0x0029, 0x0030, 0x0037, 0x0038}),
     .Probe = ProbeTseng, .ProbeOrder = 11},
    {.Id = VgaWonder, .Name = "VGA Wonder", .Keyword = "VGAWONDER", .BankGranularity = 64,
     .SetBank = VgaWonderBank, .Modes = BiosTable({0x0061, 0x0062, 0x0054, 0x0063, 0x0065, Absent}),
     .Probe = ProbeVgaWonder, .ProbeOrder = 1},
    // Only the Ahead B's BIOS sets 63h (1024x768x256); the Ahead A takes its
    // 16-colour 74h at that size instead of staying in the text mode.
    {.Id = AheadA, .Name = "Ahead \"A\"", .Keyword = "AHEADA", .BankGranularity = 64, .SetBank = AheadABank,
     .Modes = BiosTable({0x0060, 0x0061, 0x006A, 0x0062, 0x0074, Absent}), .Probe = ProbeAhead,
     .ProbeOrder = 12},
    {.Id = AheadB, .Name = "Ahead \"B\"", .Keyword = "AHEADB", .BankGranularity = 64, .SetBank = AheadBBank,
     .Modes = BiosTable({0x0060, 0x0061, 0x006A, 0x0062, 0x0074, 0x0063}), .Probe = ProbeAhead,
     .ProbeOrder = 12},
    {.Id = OakTech, .Name = "Oak Tech.", .Keyword = "OAK", .BankGranularity = 64, .SetBank = OakBank,
     .Modes = BiosTable({0x0051, 0x0053, 0x0052, 0x0054, 0x0056, 0x0058}), .Probe = ProbeOak,
     .ProbeOrder = 14},
    {.Id = Video7, .Name = "Video 7", .Keyword = "VIDEO7", .BankGranularity = 64, .SetBank = Video7Bank,
     .Modes = BiosTable({0x6F05, 0x6F05, 0x6F05, 0x6F05, 0x6F05, 0x6F05}, {0x66, 0x67, 0x62, 0x69, 0x65, 0x6A}),
     .Probe = ProbeVideo7, .ProbeOrder = 6},
    {.Id = CAndT, .Name = "C & T", .Keyword = "C&T", .BankGranularity = 16, .SetBank = CAndTBank,
     .Modes = BiosTable({0x0078, 0x0079, 0x0070, 0x007B, 0x0072, Absent}), .Probe = ProbeCAndT,
     .ProbeOrder = 10},
    {.Id = Genoa, .Name = "Genoa", .Keyword = "GENOA", .BankGranularity = 64, .SetBank = GenoaBank,
     .Modes = BiosTable({0x007E, 0x005C, 0x0079, 0x005E, 0x005F, Absent}), .Probe = ProbeGenoa,
     .ProbeOrder = 7},
    {.Id = Ncr, .Name = "NCR", .Keyword = "NCR", .BankGranularity = 16, .SetBank = NcrBank,
     .Modes = BiosTable({0x005E, 0x005F, 0x0058, 0x005C, 0x005D, Absent}), .Probe = ProbeNcr,
     .ProbeOrder = 4},
    {.Id = Compaq, .Name = "Compaq", .Keyword = "COMPAQ", .BankGranularity = 4, .SetBank = CompaqBank,
     .Modes = NoTable, .Probe = ProbeCompaq, .ProbeOrder = 3},
    // Found by its VESA BIOS only; without one it has no bank register here.
    {.Id = S3, .Name = "S3 SVGA", .Keyword = "S3", .BankGranularity = 64, .SetBank = NoBankRegister,
     .Modes = NoTable, .Probe = NoProbe, .ProbeOrder = 0},
    // The two absent VESA entries keep their mode numbers behind a ModeId of 0.
    {.Id = Vesa, .Name = "VESA driver", .Keyword = "", .BankGranularity = 64, .SetBank = VesaBank,
     .Modes = SvgaModeTable{{{0xF1, 0x0100, 0, 256},
                             {0xF2, 0x0101, 0, 256},
                             {0, 0x0102, 0, 16},
                             {0, 0x0103, 0, 256},
                             {0xF5, 0x0104, 0, 16},
                             {0xF6, 0x0105, 0, 256}}},
     .Probe = NoProbe, .ProbeOrder = 0},
}};
// clang-format on

namespace {

constexpr uint8_t ProbeCount = 14;

// Every row in its ChipsetId's place, named, with a bank step that 64 KB
// divides into, and the probe places 1 to ProbeCount all taken. (A row that
// leaves out a field is a missing-initializer warning, an error in CI.)
constexpr bool TableComplete() {
  std::array<bool, ProbeCount + 1> taken{};
  for (uint16_t id = 0; id < ChipsetCount; ++id) {
    const ChipsetRow& row = Chipsets[id];
    if (row.Id != id || row.Name.empty()) return false;
    if (row.BankGranularity == 0 || 64 % row.BankGranularity != 0 || row.ProbeOrder > ProbeCount) return false;
    taken[row.ProbeOrder] = true;
  }
  for (uint8_t place = 1; place <= ProbeCount; ++place)
    if (!taken[place]) return false;
  return true;
}
static_assert(TableComplete(), "every chipset row in its place and filled, and the probe places 1 to 14 taken");

constexpr std::array<ChipProbe, ProbeCount> Probes = [] {
  std::array<ChipProbe, ProbeCount> probes{};
  for (const ChipsetRow& row : Chipsets)
    if (row.ProbeOrder != 0) probes[row.ProbeOrder - 1] = row.Probe;
  return probes;
}();

}  // namespace

std::span<const ChipProbe> ProbeSequence() { return Probes; }

}  // namespace display
