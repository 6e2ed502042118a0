// DOS file services. Paths are DOS paths ("C:\PICS\A.GIF", "..\B.GIF",
// "A.GIF"); results are DOS error codes (ErrorCode), 0 for success.
//
// Each drive letter stands for a host folder. Host names that are valid 8.3
// names show as themselves upper-cased; every other name gets an alias such
// as HOLIDA~1.GIF, derived from the sorted host names of its folder, and DOS
// paths resolve through the aliases back to the host names. Nothing outside
// a drive's folder is ever reached: a link that stays inside it is what it
// points to, one that leaves it or leads nowhere is absent.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace dos {

// The error codes the services return, as DOS numbers them.
enum ErrorCode : uint16_t {
  NoError = 0,
  FileNotFound = 2,
  PathNotFound = 3,
  TooManyOpenFiles = 4,
  AccessDenied = 5,
  InvalidHandle = 6,
  InvalidDrive = 15,
  NoMoreFiles = 18,
  DriveNotReady = 21,  // here: a drive whose folder was removed
  WriteFault = 29,
  ReadFault = 30,
  InvalidDiskChange = 34,  // here: a name whose entry went away or is another file since its search
  // The long-name services' own; FileExists also for a file the running
  // copies put in place (StartCopyRun).
  FileExists = 80,
  InvalidName = 123,
  NameTooLong = 206,
};

enum Attribute : uint8_t {
  ReadOnly = 0x01,
  Hidden = 0x02,
  System = 0x04,
  VolumeLabel = 0x08,
  Directory = 0x10,
  Archive = 0x20,
};

// One entry of a directory search, as DOS gives it.
struct SearchRec {
  uint8_t Attr = 0;
  uint32_t Time = 0;  // packed: date in the high word, time in the low word
  int32_t Size = 0;
  std::string Name;  // 8.3, upper case
  // The search's own state.
  uint32_t Position = 0;
  uint32_t Search = 0;    // which FindFirst this record belongs to
  std::string Directory;  // full DOS path of the folder searched
  std::string Mask;
  uint8_t Attributes = 0;
};

using Handle = uint16_t;

// Drives: each letter stands for one folder of the machine it runs on.
bool DriveMapped(char letter);
char CurrentDrive();
uint16_t SetCurrentDrive(char letter);
// The current directory of a drive as a full DOS path: "C:\PICS".
std::string CurrentDirectory(char letter);
uint16_t ChangeDirectory(std::string_view path);
// Directory search: mask with wildcards, attribute set as DOS takes it.
// Normal files always match; hidden, system and directory entries only when
// their bits are in the set. A host folder has no volume label.
uint16_t FindFirst(std::string_view pathMask, uint8_t attributes, SearchRec& rec);
uint16_t FindNext(SearchRec& rec);

// The long name of an existing file or folder, as INT 21h AX=7160h CL=02h
// gives it: the full path with every name as the host stores it, in code
// page 437 ('?' for a character it has not); 2 or 3 when the path does not
// resolve. For a name that is its own DOS name it is that name, in the
// host's case.
uint16_t GetLongName(std::string_view path, std::string& longName);

// The long-name services that make an entry's name take a long name as it
// is typed, in code page 437, and store it as the host's name. They refuse
// with 80 (file exists) a name that another entry of the folder has, in any
// case, or that is another entry's DOS name; with 123 (invalid name) an
// empty name, "." and "..", and a name holding '/', '\' or a control
// character; with 206 (name too long) a name of more than 255 characters or
// longer than the host allows; with 5 a read-only folder. dosName receives
// the entry's DOS name after it, as INT 21h AX=7160h CL=01h would give it.
// Renames an entry in its folder, as INT 21h AX=7156h does when the new path
// lies in the same folder; a change of case alone is a rename too.
uint16_t RenameLongName(std::string_view path, std::string_view newName, std::string& dosName);
// Makes a folder of a long name in an existing folder, as INT 21h AX=7139h.
uint16_t MakeLongDirectory(std::string_view folder, std::string_view name, std::string& dosName);

// Which file or folder a path leads to, as the volume serial number and
// file index of INT 21h AX=71A6h: two paths with equal identities lead to
// one file or folder (links, two drives over one folder).
struct FileIdentity {
  uint64_t Volume = 0;
  uint64_t Index = 0;
  bool operator==(const FileIdentity&) const = default;
};
uint16_t GetIdentity(std::string_view path, FileIdentity& identity);

uint16_t GetAttributes(std::string_view path, uint8_t& attr);
// Only ReadOnly has a host meaning (the write permission); other bits are kept
// by the host's own rules.
uint16_t SetAttributes(std::string_view path, uint8_t attr);
// Deletes a file; a directory, a read-only file or a file of a read-only
// folder is refused with 5. A link is deleted itself, never what it points to.
// The file goes to the desktop's trash, from where it can be put back, where
// one can be used; else, or when the trash does not take it, it is deleted
// for good, and forGood (when given) says which.
uint16_t DeleteFile(std::string_view path, bool* forGood = nullptr);
// Whether a delete of the existing file path would put it in the trash.
bool DeleteKeepsInTrash(std::string_view path);
// The test CommitTempFile makes before it puts a file in place as to: with
// original (the file that is being copied) and to carrying original's DOS
// name, to means the entry a copy of original should replace: for an aliased
// name the one of the same host name, and a new file takes original's host
// name (a copy keeps a long name). A folder, a read-only file or original's
// own host file is refused with 5.
uint16_t CheckReplace(std::string_view to, std::string_view original);
// Starts a run of copies: until the next StartCopyRun, CheckReplace and
// CommitTempFile refuse with FileExists to replace a file that
// CommitTempFile put in place during the run, so that two sources whose
// names meet in one destination (A.GIF and a.gif, an alias and the long name
// it stands for) never overwrite one another.
void StartCopyRun();

// Opens a regular file for reading; a folder, a FIFO, a device or a socket is
// refused with 5.
uint16_t OpenRead(std::string_view path, Handle& handle);
// Creates a temporary file for a file to be made as destination (a DOS
// path; the file need not exist), open for writing. It is made beside the
// destination by the host, so its own name never counts against the 79
// characters; where the file system allows, it has no name at all until it
// is put in place. Closing its handle discards it, and so does every way the
// program ends.
uint16_t CreateTempFile(std::string_view destination, Handle& handle);
// Puts a temporary file in place as destination with the attributes attr,
// replacing an existing file in one step by the rules of CheckReplace, and
// commits the folder's entries to the disk, so that the file is there before
// anything that relies on it (a move deleting its source) happens. The
// handle is closed whatever the result; a temporary file not put in place
// is gone.
uint16_t CommitTempFile(Handle handle, std::string_view destination, std::string_view original, uint8_t attr);
// Deletes the file open on handle (from OpenRead) by the name it was opened
// by, as DeleteFile would, only while that name still leads to that file
// with the size and last write time it had when it was opened:
// InvalidDiskChange when it does not, and the file stays. The handle stays open.
uint16_t DeleteOpenFile(Handle handle);
uint16_t Read(Handle handle, uint8_t* buffer, uint16_t count, uint16_t& got);
uint16_t Write(Handle handle, const uint8_t* buffer, uint16_t count, uint16_t& written);
// Commits the file's data to the disk.
uint16_t Flush(Handle handle);
uint16_t GetFileTime(Handle handle, uint32_t& packed);
uint16_t SetFileTime(Handle handle, uint32_t packed);
uint16_t Close(Handle handle);

// The environment.
std::string GetEnv(std::string_view name);
// The program's command line after its name, as DOS keeps it for the program
// (the command tail of its PSP): here the DOS paths of the pictures it was
// started with, separated by blanks; empty when none.
std::string CommandTail();

// A name or a mask in the eleven-character form of a file control block, as
// INT 21h AH=29h parses it: eight characters of name and three of extension,
// blank-padded, '*' filling the rest of its field with '?'.
using FcbName = std::array<char, 11>;
FcbName ParseFileName(std::string_view name);

// Capitalisation as DOS's country services give it (INT 21h AX=6520h and
// 6521h): ASCII letters to upper case, every other byte as it is.
char UpperChar(char c);
std::string UpperCase(std::string_view text);

}  // namespace dos
