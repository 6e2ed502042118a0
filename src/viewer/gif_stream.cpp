// The block loop: signature, screen descriptor, display mode, then images,
// extensions and stray bytes up to the trailer.
#include "viewer/gif_stream.h"

#include "display/display.h"
#include "platform/timer.h"
#include "viewer/animation.h"
#include "viewer/comments.h"
#include "viewer/lzw_decoder.h"
#include "viewer/placement.h"
#include "viewer/view.h"
#include "viewer/viewport.h"

namespace viewer {

namespace {

constexpr uint8_t CommentLabel = 0xFE;
constexpr uint8_t GraphicControlLabel = 0xF9;
constexpr uint8_t ApplicationLabel = 0xFF;

void ReadImage() {
  ReadImageDescriptor();
  PlaceImage();
  if (display::ColorMaps[1].HasTable) {
    display::BuildPalette(display::ColorMaps[1]);
    display::LoadPalette(CurrentMode);
  }
  if (DecodeImage() != DecodeDone) AbortView(true);
}

// An animation is told by what comes before its first image; GIF87a has no
// extensions of its own and is always shown as it is stored.
bool StartsAnimation() { return FrameScan.Marked && GifSignature != "GIF87a"; }

}  // namespace

void ReadExtension(bool collectComments) {
  const uint8_t label = ByteSource();
  if (label == CommentLabel && collectComments) {
    ReadComment();
    return;
  }
  SubBlock block;
  bool more = ReadSubBlock(block);
  if (more && label == GraphicControlLabel) NoteGraphicControl(block);
  if (more && label == ApplicationLabel) more = NoteApplication(block);
  while (more && ReadSubBlock(block)) {
  }
}

void ReadGifStream() {
  ReadSignature();
  if (!SignatureValid()) {
    Beep();
    platform::Delay(2000);
    AbortView(false);
  }
  ReadScreenDescriptor();
  // A picture drawn again keeps the mode it was shown in.
  if (!Viewport.Redrawing) {
    CurrentMode = display::SelectDisplayMode(ScreenDescriptor.LogicalWidth, ScreenDescriptor.LogicalHeight);
  }
  if (CurrentMode == 0) AbortView(true);
  if (display::ColorMaps[0].HasTable) {
    display::BuildPalette(display::ColorMaps[0]);
  } else {
    display::IdentityPaletteMap();
  }
  display::EnterGraphicsMode(CurrentMode);
  display::LoadPalette(CurrentMode);
  for (bool firstImage = true;;) {
    switch (ByteSource()) {
      case ImageIntroducer:
        if (firstImage && StartsAnimation()) {
          PlayFirstLoop();
          return;
        }
        firstImage = false;
        ReadImage();
        break;
      case ExtensionIntroducer: ReadExtension(); break;
      case Trailer: return;
      default: break;  // a stray byte between blocks
    }
  }
}

}  // namespace viewer
