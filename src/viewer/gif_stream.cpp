// The block loop: signature, screen descriptor, display mode, then images,
// extensions and stray bytes up to the trailer.
#include "viewer/gif_stream.h"

#include "display/display.h"
#include "platform/timer.h"
#include "viewer/comments.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"

namespace viewer {

namespace {

constexpr uint8_t ImageIntroducer = 0x2C;
constexpr uint8_t ExtensionIntroducer = 0x21;
constexpr uint8_t Trailer = 0x3B;
constexpr uint8_t CommentLabel = 0xFE;

void ReadImage() {
  ReadImageDescriptor();
  PlaceImage();
  display::CurrentMap = 0;
  if (display::ColorMaps[1].HasTable) {
    display::CurrentMap = 1;
    display::BuildPalette();
    display::LoadPalette(CurrentMode);
  }
  if (DecodeImage() != DecodeDone) AbortView(true);
}

void ReadExtension() {
  if (ByteSource() == CommentLabel) {
    ReadComment();
    return;
  }
  SubBlock scratch;
  while (ReadSubBlock(scratch)) {
  }
}

}  // namespace

int16_t ReadGifStream() {
  display::CurrentMap = 0;
  ReadSignature();
  if (!SignatureValid()) {
    Beep();
    platform::Delay(2000);
    AbortView(false);
  }
  ReadScreenDescriptor();
  CurrentMode = display::SelectDisplayMode(ScreenDescriptor.LogicalWidth, ScreenDescriptor.LogicalHeight);
  if (CurrentMode == 0) AbortView(true);
  if (display::ColorMaps[0].HasTable) {
    display::BuildPalette();
  } else {
    display::IdentityPaletteMap();
  }
  display::EnterGraphicsMode(CurrentMode);
  display::LoadPalette(CurrentMode);
  for (;;) {
    switch (ByteSource()) {
      case ImageIntroducer: ReadImage(); break;
      case ExtensionIntroducer: ReadExtension(); break;
      case Trailer: return 0;
      default: break;  // a stray byte between blocks
    }
  }
}

}  // namespace viewer
