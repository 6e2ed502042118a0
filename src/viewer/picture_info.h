// What a GIF file holds, read from its header and blocks with the image data
// passed over, never decoded: for the browser's picture information.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace viewer {

struct PictureInfoRecord {
  bool IsGif = false;  // the signature is a GIF signature
  std::string Signature;
  uint16_t LogicalWidth = 0, LogicalHeight = 0;
  // Colours of the largest of its tables, the global one and the images'
  // own (an animation's frames often carry more than the global table); 0
  // when it has none.
  uint16_t ColorCount = 0;
  uint32_t Images = 0;
  bool Interlaced = false;  // some image is
  bool Comments = false;    // some comment holds text
  // Played as an animation (as the viewer tells one), one loop's time as the
  // viewer plays it, and its loops (0: for ever).
  bool Animation = false;
  uint32_t LoopMs = 0;
  bool Looping = false;
  uint16_t LoopCount = 0;
  bool Complete = false;  // read to its trailer
  bool operator==(const PictureInfoRecord&) const = default;
};

// Reads the file's records: 0, or the DOS error that refused the file. A
// file that is no GIF file, or ends early, still gives 0 with what was read.
uint16_t ReadPictureInfo(std::string_view path, PictureInfoRecord& info);

}  // namespace viewer
