// The file browser: the two lists, how entries show, which are left out,
// the tagging step and changing directory.
#pragma once
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "toolkit/dirlist.h"
#include "toolkit/pathlist.h"

namespace shell {

extern std::unique_ptr<toolkit::DirectoryList> DirList;
extern std::unique_ptr<toolkit::DirectoryTree> PathList;

// The display text of an entry (15 columns) and its colour row: 1 for a
// directory, 0 for a file.
std::string FormatEntry(const toolkit::DirEntry& entry, uint8_t& colorRow);
// Text cut to width with "..." in its middle when it is longer, blanks
// after it when it is shorter.
std::string ShortenedInMiddle(std::string_view text, size_t width);
// True for entries the browser does not list.
bool ExcludeEntry(const toolkit::DirEntry& entry, std::string_view directory);

// Create the lists: 0, or the toolkit's status number when it cannot.
uint16_t CreateDirList();
uint16_t CreatePathList();
void ConfigureDirList();
void ConfigurePathList();

// Reads the current directory into DirList with the reading message on
// the status row.
void ReadCurrentDirectory();
// How many entries are tagged.
uint32_t CountTagged();
// CmdReadAgain: the folder read again (DirectoryList::ReadAgain).
void ReadAgain(uint8_t command);
// The folder read again with the highlight on the entry of that DOS name.
void ReadAgainAt(const std::string& name);
// CmdOrder: the list in its next order (by name, newest first, largest
// first), which the status row names.
void NextOrder(uint8_t command);
// Reads the current directory again (as ReadAgain) after entries turned out
// changed on the disk: the names changed lose their tags, their entries may
// be other files now; the status row keeps the message that says so.
void ReadDirectoryAgain(const std::set<std::string>& changed);
// The tagging step of CmdTag and CmdToggleTag.
void TagCurrentEntry(uint8_t command);
// Makes path the current directory and reads it; a path ending in ".."
// highlights the folder it leaves.
void EnterDirectory(const std::string& path);
// CmdParent: up one folder, outside a root.
void EnterParent(uint8_t command);

}  // namespace shell
