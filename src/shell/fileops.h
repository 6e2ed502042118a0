// Copy, move and delete of the highlighted file or of all tagged files, with
// their confirmation and destination questions on the status row.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace shell {

// The destination and source directories of the latest copy or move (each
// ending in '\'), the drive letter typed for it and the latest copy's result.
extern std::string DestDir;
extern std::string SrcDir;
extern char DestDrive;
extern uint16_t CopyResult;
// The buffer every file copy goes through.
extern std::array<uint8_t, 4096> CopyBuffer;
// Forgets the latest copy or move: the four above empty and zero.
void ResetFileOperations();

// CmdDelete, CmdCopy and CmdMove on the highlighted entry.
void DeleteCurrent(uint8_t command);
void CopyOrMoveCurrent(uint8_t command);
// CmdDeleteTagged, CmdCopyTagged and CmdMoveTagged.
void DeleteTagged(uint8_t command);
void CopyOrMoveTagged(uint8_t command);

}  // namespace shell
