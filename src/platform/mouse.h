// The mouse driver: software interrupt 33h through a register record.
//
//   AX=0000h reset and status: AX=FFFFh when a driver is there, BX the
//            buttons; the cursor hidden at the centre of the screen, the
//            ranges the whole screen, the counts cleared, the default text
//            cursor
//   AX=0001h show the cursor, AX=0002h hide it (the hides count: it shows
//            again once every hide has its show)
//   AX=0003h BX the buttons down (bit 0 left, bit 1 right, bit 2 middle),
//            CX and DX the position; after AX=0011h, BH also the wheel's
//            notches since the last call (signed, positive towards the user)
//   AX=0004h move the cursor to CX, DX
//   AX=0005h presses, AX=0006h releases of button BX (0 left, 1 right,
//            2 middle) since the last call: AX the buttons down, BX the
//            count, CX and DX the position of the last one
//   AX=0007h, AX=0008h the horizontal and vertical range, CX to DX
//   AX=000Ah BX=0000h the text cursor: each cell under it becomes
//            (cell AND CX) XOR DX, the character in the low byte and the
//            attribute in the high byte
//   AX=0011h the wheel: AX=574Dh and CX bit 0 set when there is one
//
// Positions are virtual pixels: in text modes 8 across and 8 down per
// character cell, always on a cell's corner.
#pragma once

#include "platform/bios.h"

namespace platform {

void Int33(Regs& regs);

}  // namespace platform
