// What the rest of the program uses of the display: chipset, display state,
// mode selection, palettes, entering and leaving graphics modes.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "display/picture.h"

namespace display {

// ---- SVGA mode tables -----------------------------------------------------

struct SvgaModeEntry {
  uint8_t ModeId = 0;         // F1h..F6h when present, 0 when absent
  uint16_t SetModeValue = 0;  // AX of the mode set; the VESA mode for 4F02h
  uint8_t SetModeBL = 0;
  uint16_t Colors = 0;
  bool operator==(const SvgaModeEntry&) const = default;
};
constexpr uint16_t SvgaModeCount = 6;  // F1h..F6h
constexpr uint8_t FirstSvgaMode = 0xF1;
using SvgaModeTable = std::array<SvgaModeEntry, SvgaModeCount>;

// ---- Chipset detection ----------------------------------------------------

enum Chipset : uint16_t {
  StandardVga = 0,
  Cirrus = 1,
  Everex = 2,
  AcuMos = 3,
  Paradise = 4,
  Trident8800 = 5,
  Trident8900 = 6,
  Tseng3000 = 7,
  Tseng4000 = 8,
  VgaWonder = 9,
  AheadA = 10,
  AheadB = 11,
  OakTech = 12,
  Video7 = 13,
  CAndT = 14,
  Genoa = 15,
  Ncr = 16,
  Compaq = 17,
  S3 = 18,
  Vesa = 19,
};
constexpr uint16_t ChipsetCount = 20;

extern uint16_t ChipsetId;
extern bool VesaPresent;
extern std::array<uint8_t, 256> VesaInfo;
// Video memory that the identified chipset reports, in KB (informative only).
extern uint16_t VideoMemoryKB;

// Whether the chipset is settled for the run, and what it was settled to.
struct DetectionRecord {
  bool Done = false;
  uint16_t Result = StandardVga;
};
extern DetectionRecord Detection;

// Settles ChipsetId (probing once per run on a VGA) and re-enters the text mode.
void DetectChipset();
// Makes ChipsetId the detection result for the whole run: no probe will run.
void ForceChipset(uint16_t chipset);
// The probe sequence; run by DetectChipset at most once.
void ProbeChipset();
// Whether the mask bits of an indexed register (data port = port + 1) can be
// set and cleared; the register is restored.
bool IndexedBitsWritable(uint16_t port, uint8_t index, uint8_t mask);
// The same for a register read and written at one port.
bool PortBitsWritable(uint16_t port, uint8_t mask);
// Whether two banks, selected through SetBank, reach different memory (tested
// on B800:0000, which is left as it was). Ends with bank 0 selected.
bool BanksDistinct(uint8_t first, uint8_t second);

// ---- The chipset table -----------------------------------------------------

using BankSequence = void (*)(uint16_t n);
using ChipProbe = bool (*)();

// Everything the program knows of one chipset.
struct ChipsetRow {
  Chipset Id;
  std::string_view Name;               // as the "Video found: " line shows it
  std::string_view Keyword;            // the SVGA value that names it; empty for none
  uint8_t BankGranularity;             // KB per step of its bank register
  BankSequence SetBank;                // moves the A000h window to a bank
  std::optional<SvgaModeTable> Modes;  // the BIOS values of F1h..F6h; none: the standard VGA rules
  ChipProbe Probe;                     // identifies it (one probe may tell a family apart)
  uint8_t ProbeOrder;                  // its probe's place in the sequence, 1 first; 0: not probed
};
// One row per chipset, indexed by ChipsetId.
extern const std::array<ChipsetRow, ChipsetCount> Chipsets;
// The probes in the order detection runs them, each once.
std::span<const ChipProbe> ProbeSequence();

// ---- Bank switching -------------------------------------------------------

// The VESA window position per 64 KB bank: 64 / the window granularity that
// the BIOS reported for the mode set last (1 until then).
extern uint16_t VesaWindowStep;
void SetBank(uint16_t bank);

// ---- Display state, mode tables and mode selection -------------------------

using RowWriter = void (*)(uint16_t row);

struct DisplayStateRecord {
  uint16_t ScreenWidth = 640;
  uint16_t ScreenHeight = 480;
  uint16_t BytesPerRow = 80;
  uint16_t ColorCount = 16;
  uint16_t CurrentBank = 0;
  uint16_t VideoSegment = 0xA000;
  RowWriter ActiveRowWriter = nullptr;
};
extern DisplayStateRecord DisplayState;

// Returns a VideoModeId (0: no usable mode) and fills DisplayState.
uint8_t SelectDisplayMode(uint16_t width, uint16_t height);

extern SvgaModeTable ActiveModeTable;
// The constant table of a chipset; nullptr for those without one.
const SvgaModeTable* ModeTableOf(uint16_t chipset);
// Copies the table of ChipsetId into ActiveModeTable (all absent if none).
void SelectModeTable();

// ---- Palette and colour reduction -----------------------------------------

extern std::array<uint8_t, 256> PaletteMap;
extern std::array<std::array<uint8_t, 3>, 256> DacPalette;
extern std::array<uint8_t, 17> EgaPalette;
extern const std::array<uint8_t, 17> DefaultEgaPalette;
// The video BIOS's default 256-colour DAC table.
extern const std::array<std::array<uint8_t, 3>, 256> DefaultDacPalette;
// The DAC entries that LoadPalette loads: those of the map built last (or
// of the global map when PaletteMap was made the identity).
extern uint16_t PaletteEntries;
constexpr uint16_t InitialPaletteEntries = 2;
// Builds DacPalette, EgaPalette and PaletteMap from a colour map.
void BuildPalette(const ColorMap& map);
// PaletteMap the identity over the global map's entries.
void IdentityPaletteMap();
// The 6-bit EGA colour of a colour.
uint8_t EgaColorOf(const std::array<uint8_t, 3>& rgb);
// Sets PaletteMap[entry] to the palette register holding the colour of the
// map's entry (or a near variant of it).
void MatchEgaRegister(const ColorMap& map, uint16_t entry);

// ---- Entering and leaving graphics mode -------------------------------------

extern bool GraphicsActive;
extern uint16_t SavedTextMode;
void EnterGraphicsMode(uint8_t mode);
void LoadPalette(uint8_t mode);
// The colours that the palette LoadPalette loaded shows for the mode's
// colour numbers, 8 bits a component: the DAC entries it loads in the
// 256-colour modes, the 16 palette registers' EGA colours in the 16-colour
// modes. Returns how many; 0 for the CGA modes, whose colours the mode set
// gives.
uint16_t ShownColors(uint8_t mode, std::array<std::array<uint8_t, 3>, 256>& colors);
// Colour 0 black and colour 15 white, so that text written on a picture's
// cleared screen (its comments) reads whatever the picture's palette;
// the CGA modes keep theirs.
void LoadTextColors(uint8_t mode);
void LeaveGraphicsMode();
// Makes the planar writer replace what the screen shows instead of XORing
// into it (frames of an animation drawn over one another); the other writers
// replace already.
void DrawOverScreen(uint8_t mode);
void SetBiosMode(uint8_t mode);
void SetSvgaMode(uint8_t mode);

// ---- Row writers ----------------------------------------------------------

void WriteRowBiosPixel(uint16_t row);
void WriteRowCga4(uint16_t row);
void WriteRowCga2(uint16_t row);
void WriteRowPlanar(uint16_t row);
void WriteRowLinear(uint16_t row);
void WriteRowBanked(uint16_t row);

// ---- Panning ----------------------------------------------------------------

// A virtual screen in video memory, larger than the mode's: its rows Pitch
// bytes apart (per plane in the planar modes) as the CRT controller's offset
// register (CR13) says, shown from the point its start address (CR0C, CR0D)
// gives on.
struct VirtualScreenRecord {
  uint16_t Width = 0, Height = 0;  // pixels
  uint16_t Pitch = 0;
  uint8_t StartStep = 0;     // pixels per step of the start address
  uint8_t BytesPerStep = 0;  // bytes per step of the start address and per half step of CR13
};
// The virtual screen of at least width x height pixels, with room for a
// start step's columns more, that the mode shows from video memory with its
// row writer (planar, or banked 256-colour), every start from the top left
// corner to the bottom right one within the start address's 16 bits; false
// when the mode has none that large.
bool PlanVirtualScreen(uint32_t width, uint32_t height, VirtualScreenRecord& screen);
// Gives the CRT controller the virtual screen's pitch.
void SetVirtualPitch(const VirtualScreenRecord& screen);
// Shows the virtual screen from pixel (x, y) on; x a multiple of StartStep.
void SetDisplayStart(const VirtualScreenRecord& screen, uint32_t x, uint32_t y);
// The mode's own pitch and start again, after a virtual screen.
void ShowModeScreen(const VirtualScreenRecord& screen);
// The mode's row writer putting RowBuffer on a row of the virtual screen.
void WriteVirtualRow(const VirtualScreenRecord& screen, uint16_t row);

// Puts every process-wide variable of the display back to its initial value.
void ResetDisplayState();

}  // namespace display
