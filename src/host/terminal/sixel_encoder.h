// Sixel images of a palette picture: the palette is the sixel colour
// registers, so no colour is searched for; each band of six rows lists, per
// colour it uses, the columns where that colour is, runs counted.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "host/terminal/indexed_picture.h"

namespace host {

class SixelEncoder {
 public:
  // Rows [top, top + rows) of picture as one sixel image, defining the
  // colours it uses; pixels it does not set stay as the terminal shows them.
  void Append(std::string& out, const IndexedPicture& picture, int top, int rows);

 private:
  void AppendBand(std::string& out, const IndexedPicture& picture, int top, int rows);
  void AppendColour(std::string& out, uint8_t colour);

  // Per colour of the band: the columns it is in, as column << 6 | sixel bits.
  std::array<std::vector<uint32_t>, 256> columns_;
  std::vector<uint8_t> used_;  // the colours of the band, in order met
};

}  // namespace host
