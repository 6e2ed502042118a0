// The picture information of the highlighted entry, on the status row.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "toolkit/dirlist.h"
#include "viewer/picture_info.h"

namespace shell {

// A DOS date and time as "2024-03-01 12:00".
std::string DateText(uint32_t packed);
// The status row's text for a GIF file: "640x480 256 colours, 12 frames
// 3.4 s, interlaced, comments, 38 KB, 2024-03-01 12:00", each part only where
// it holds ("images" for a still picture of several, "ends early" for a file
// cut short); the date without its time when the whole is wider than width.
std::string PictureInfoText(const toolkit::DirEntry& entry, const viewer::PictureInfoRecord& info, size_t width);

// CmdInfo: what the highlighted picture is, until the next key; for a
// folder its date, for a file that is no GIF file or cannot be read, why.
void ShowPictureInfo(uint8_t command);

}  // namespace shell
