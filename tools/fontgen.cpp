// Builds the emulated video ROM's 8x8, 8x14 and 8x16 code page 437 fonts from
// PSF1 console fonts with a Unicode table, as a C++ source file.
//
//   fontgen OUT.cpp FONT8[,FALLBACK...] FONT14[,...] FONT16[,...]
//
// A glyph missing from the first font of a size is taken from the next one
// that has it (also under a look-alike code point); one that no font has
// stays blank.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

std::vector<uint8_t> ReadGzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<uint8_t> data;
  uint8_t chunk[65536];
  int n;
  while ((n = gzread(file, chunk, sizeof chunk)) > 0) data.insert(data.end(), chunk, chunk + n);
  gzclose(file);
  return data;
}

struct Font {
  std::vector<uint8_t> psf;
  int height = 0;
  std::map<char16_t, size_t> glyphOf;  // Unicode to glyph number
  const uint8_t* Glyph(size_t n) const { return psf.data() + 4 + n * height; }
};

Font ReadFont(const std::string& path, int height) {
  const std::vector<uint8_t> psf = ReadGzip(path);
  if (psf.size() < 4 || psf[0] != 0x36 || psf[1] != 0x04) throw std::runtime_error(path + ": not a PSF1 font");
  const int mode = psf[2];
  const int charSize = psf[3];
  if (charSize != height) throw std::runtime_error(path + ": wrong glyph height");
  const size_t glyphCount = (mode & 1) ? 512 : 256;
  if (!(mode & 2)) throw std::runtime_error(path + ": no Unicode table");
  size_t pos = 4 + glyphCount * charSize;
  if (psf.size() < pos) throw std::runtime_error(path + ": truncated");
  Font font{psf, height, {}};
  for (size_t glyph = 0; glyph < glyphCount && pos + 1 < psf.size(); ++glyph) {
    bool inSequence = false;
    for (;;) {
      if (pos + 1 >= psf.size()) throw std::runtime_error(path + ": truncated Unicode table");
      const uint16_t u = uint16_t(psf[pos] | (psf[pos + 1] << 8));
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) inSequence = true;
      if (!inSequence) font.glyphOf.emplace(u, glyph);
    }
  }
  return font;
}

// Code points some fonts carry in place of the code page's own.
std::vector<char16_t> LookAlikes(char16_t u) {
  switch (u) {
    case 0x25BA: return {0x25BA, 0x25B6, 0x25B8};
    case 0x25C4: return {0x25C4, 0x25C0, 0x25C2};
    default: return {u};
  }
}

// The glyphs of code page 437, height bytes each, from the comma-separated
// list of fonts.
std::vector<uint8_t> Cp437Glyphs(const std::string& paths, int height) {
  std::vector<Font> fonts;
  for (size_t start = 0; start <= paths.size();) {
    size_t end = paths.find(',', start);
    if (end == std::string::npos) end = paths.size();
    fonts.push_back(ReadFont(paths.substr(start, end - start), height));
    start = end + 1;
  }
  std::vector<uint8_t> out(256 * height, 0);
  for (int b = 1; b < 256; ++b) {
    const char16_t u = platform::Cp437Unicode[b];
    if (u == 0x0020 || u == 0x00A0) continue;
    const uint8_t* glyph = nullptr;
    for (const Font& font : fonts) {
      for (char16_t alike : LookAlikes(u)) {
        const auto it = font.glyphOf.find(alike);
        if (it != font.glyphOf.end()) {
          glyph = font.Glyph(it->second);
          break;
        }
      }
      if (glyph) break;
    }
    if (!glyph) {
      std::fprintf(stderr, "fontgen: no %d-line glyph for code %d, left blank\n", height, b);
      continue;
    }
    for (int y = 0; y < height; ++y) out[b * height + y] = glyph[y];
  }
  return out;
}

void WriteArray(std::ofstream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "const std::array<uint8_t, " << bytes.size() << "> " << name << " = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i % 16 == 0) out << "\n   ";
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X,", bytes[i]);
    out << hex;
  }
  out << "\n};\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: fontgen OUT.cpp FONT8 FONT14 FONT16\n");
    return 2;
  }
  try {
    std::ofstream out(argv[1]);
    out << "// The video ROM's fonts, written by tools/fontgen (`make fonts`) from the\n"
           "// console fonts of Debian's console-setup package: Uni2-VGA8/14/16, then\n"
           "// FullCyrSlav-VGA8/14/16 and FullCyrSlav-TerminusBoldVGA14/16 for glyphs the\n"
           "// first lacks. That package gives its console fonts as public domain; the\n"
           "// Terminus glyphs are under the SIL Open Font License 1.1. Do not edit.\n"
           "#include \"machine/pc/fonts.h\"\n\nnamespace pc {\n\n";
    WriteArray(out, "Font8x8", Cp437Glyphs(argv[2], 8));
    WriteArray(out, "Font8x14", Cp437Glyphs(argv[3], 14));
    WriteArray(out, "Font8x16", Cp437Glyphs(argv[4], 16));
    out << "}  // namespace pc\n";
    return out ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "fontgen: %s\n", e.what());
    return 1;
  }
}
