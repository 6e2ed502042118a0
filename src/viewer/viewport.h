// A single view's picture larger than the screen: shown full size from an
// origin that the moving keys set, or whole, reduced to fit the screen.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "display/display.h"
#include "viewer/viewer.h"

namespace viewer {

struct ViewportRecord {
  PictureKeys Keys = PictureKeys::EndView;
  std::string Path;      // the picture's file, read again to draw it anew
  bool Movable = false;  // larger than the screen: the moving and fitting keys act
  // The picture as placed on the screen, from the screen's top left corner
  // on: the extent the view moves over.
  int32_t PlaneWidth = 0, PlaneHeight = 0;
  // The point of the placed picture at the screen's top left corner.
  int32_t OriginX = 0, OriginY = 0;
  bool Fitted = false;     // the whole picture, reduced
  bool Redrawing = false;  // the file is read again in the mode it was shown in
  // Where the picture fits in video memory: the virtual screen it is drawn
  // on at full size, the columns it is drawn to the right there (so that
  // the origin falls on a start address step), and whether it is drawn.
  bool Pannable = false;
  display::VirtualScreenRecord Virtual;
  uint32_t Shift = 0;
  bool OnVirtual = false;
  // A key that an animation's playing read and that moves nothing, for
  // ReadPictureKey.
  std::optional<uint16_t> HeldKey;
};
extern ViewportRecord Viewport;

// At the start of a view.
void StartViewport(std::string_view path, PictureKeys keys);
// Once the picture is on the screen (an animation: its logical screen
// placed): whether the keys may move and fit it. An animation may while it
// plays, and only where its whole logical screen is kept.
void NoteMovable();
// The animation played: the copy it moved over is gone.
void EndMoving();
// Moves or fits the picture for a key; false when the key is none of those
// keys.
bool MovePicture(uint16_t key);
// Takes a key read while an animation plays: a moving key of a movable one
// moves it (true); any other is held for ReadPictureKey (false).
bool TakePlayingKey(uint16_t key);

// The row steppers of a picture drawn again at full size: each row that lies
// on the screen from the origin drawn where it lands; each row drawn on the
// virtual screen.
void StepPannedRow();
void StepVirtualRow();

// Reads the view's file again and draws the picture as the viewport says:
// the mode and the comments stay. False when it could not be drawn (the
// screen is then back in text mode, or untouched if the file is gone).
bool RedrawGifFile();

}  // namespace viewer
