#include "shell/fileops.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>
#include <vector>

#include "platform/dos.h"
#include "shell/browser.h"
#include "shell/commands.h"
#include "shell/status.h"
#include "toolkit/errors.h"
#include "toolkit/filecopy.h"
#include "toolkit/screen.h"
#include "toolkit/strings.h"
#include "toolkit/typeahead.h"

namespace shell {

std::string DestDir;
std::string SrcDir;
char DestDrive = 0;
uint16_t CopyResult = 0;
std::array<uint8_t, 4096> CopyBuffer;

void ResetFileOperations() {
  DestDir.clear();
  SrcDir.clear();
  DestDrive = 0;
  CopyResult = 0;
}

namespace {

constexpr size_t SingleErase = 39;  // also erases the drive question

// The texts of one operation.
struct Operation {
  std::string_view Verb;
  std::string_view DrivePrompt;
  std::string_view Doing;   // the progress of a tagged run: "Copying 3 of 9: A.GIF"
  std::string_view Done;    // what a stopped run did: "682 of 2000 copied; stopped"
  std::string_view Undone;  // what a failed file was not: "A.GIF not copied: ..."
};

constexpr Operation Delete{"Delete", "", "Deleting", "deleted", "not deleted"};
constexpr Operation Copy{"Copy", "Copy To Which Drive?", "Copying", "copied", "not copied"};
constexpr Operation Move{"Move", "Move To Which Drive?", "Moving", "moved", "not moved"};

bool IsMove(uint8_t command) { return command == CmdMove || command == CmdMoveTagged; }

const Operation& CopyOrMove(uint8_t command) { return IsMove(command) ? Move : Copy; }

// What went wrong with one file, in a few words: what it was not, and why;
// and whether its entry turned out changed on the disk.
struct Failure {
  std::string_view Undone;
  std::string Reason;
  bool Changed = false;
};

std::string CopyFailureReason(uint16_t result) {
  switch (result) {
    case toolkit::CopySourceFailed: return "cannot read the file";
    case toolkit::CopySourceChanged: return DosErrorText(dos::InvalidDiskChange);
    case toolkit::CopyNameTaken: return "another file of this run took its name there";
    case toolkit::CopyCreateFailed: return "cannot create the copy";
    case toolkit::CopyFolderChanged: return "its destination folder changed on the disk";
    case toolkit::CopyReadFailed: return "read error";
    case toolkit::CopyWriteFailed: return "disk full or write error";
    case toolkit::CopyGetTimeFailed:
    case toolkit::CopySetTimeFailed: return "cannot set the date";
    default: return "cannot finish the copy";
  }
}

// A delete's question says " for good" when its file cannot go to the
// trash.
std::string_view Permanence(const std::string& path) { return dos::DeleteKeepsInTrash(path) ? "" : " for good"; }

bool ConfirmCurrent(const Operation& operation, std::string_view permanence = "") {
  std::string name = DirList->EntryName(DirList->Current());
  return Confirm(std::string(operation.Verb) + " '" + name + "'" + std::string(permanence) + " (Y/N)?", SingleErase);
}

// "Delete all 3 tagged files (Y/N)?", erased with as many blanks as it has
// characters.
bool ConfirmTagged(const Operation& operation, uint32_t count, std::string_view permanence = "") {
  const std::string prompt = std::string(operation.Verb) +
                             (count == 1 ? " the 1 tagged file" : " all " + std::to_string(count) + " tagged files") +
                             std::string(permanence) + " (Y/N)?";
  return Confirm(prompt, prompt.size());
}

// The drive question with the drives there are: "Copy To Which Drive? (C: D:)",
// cut to the row.
std::string WithDrives(std::string_view prompt) {
  std::string drives;
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (dos::DriveMapped(letter)) drives += std::string(drives.empty() ? "" : " ") + letter + ":";
  return (std::string(prompt) + " (" + drives + ")").substr(0, toolkit::Screen.Columns);
}

// A drive the tree could not show: the tree has sounded its tone.
void ReportDrive(char drive) {
  std::string letter{drive, ':'};
  if (!dos::DriveMapped(drive)) return ShowMessage("There is no drive " + letter);
  if (PathList->GetLastError() == toolkit::DriveNotReady) return ShowMessage("Drive " + letter + "'s folder is gone");
  ShowMessage("Drive " + letter + " cannot be read");
}

// Whether DestDir is SrcDir, also by another path: through a link, or on
// another drive over the same folder.
bool DestinationIsSource() {
  if (DestDir == SrcDir) return true;
  dos::FileIdentity destination, source;
  return dos::GetIdentity(DestDir, destination) == 0 && dos::GetIdentity(SrcDir, source) == 0 && destination == source;
}

// The drive question and the pick in its tree; false ends the operation,
// as does the files' own folder picked. A tree whose build was stopped says
// that none of the total files was done. SrcDir is the highlighted entry's
// directory, which every tagged entry shares.
bool AskDestination(const Operation& operation, uint32_t total) {
  const std::string prompt = WithDrives(operation.DrivePrompt);
  uint8_t key = Ask(prompt, std::max(SingleErase, prompt.size()));
  DestDrive = toolkit::UpperChar(static_cast<char>(key));
  if (DestDrive < 'A' || DestDrive > 'Z') return false;
  DestDir = PathList->PickDestination(DestDrive);
  if (DestDir.empty()) {
    if (PathList->BuildStopped()) ShowMessage(StoppedText(0, total, operation.Done));
    else if (PathList->GetLastError() != toolkit::NoError) ReportDrive(DestDrive);
    return false;
  }
  DestDir = toolkit::WithBackslash(DestDir);
  SrcDir = toolkit::DirectoryOf(DirList->EntryPath(DirList->Current()));
  if (DestinationIsSource()) return false;
  dos::StartCopyRun();  // the files this operation puts there are never replaced by it
  return true;
}

// Copies or moves entry n into DestDir under its own name; removeError is
// why a move's source stayed.
uint16_t CopyEntry(uint16_t n, bool move, uint16_t& removeError) {
  const std::string source = DirList->EntryPath(n), destination = DestDir + DirList->EntryName(n);
  const auto size = static_cast<uint16_t>(CopyBuffer.size());
  removeError = 0;
  CopyResult = move ? toolkit::MoveFile(source, destination, CopyBuffer.data(), size, removeError)
                    : toolkit::CopyFile(source, destination, CopyBuffer.data(), size);
  return CopyResult;
}

// One file of an operation; nothing when it was done. A file deleted for
// good instead of put in the trash is counted.
std::optional<Failure> DeleteEntry(uint16_t n, uint32_t& forGood) {
  bool gone = false;
  if (uint16_t error = dos::DeleteFile(DirList->EntryPath(n), &gone))
    return Failure{Delete.Undone, DosErrorText(error), error == dos::InvalidDiskChange};
  forGood += gone;
  return std::nullopt;
}

// The copy is complete and on the disk before a move takes the source
// away, and the source goes only while it is the file copied.
std::optional<Failure> CopyOrMoveEntry(uint16_t n, bool move) {
  uint16_t removeError = 0;
  const uint16_t result = CopyEntry(n, move, removeError);
  if (result == toolkit::MoveSourceKept)
    return Failure{"copied but not removed", DosErrorText(removeError), removeError == dos::InvalidDiskChange};
  if (result != toolkit::CopyDone)
    return Failure{move ? Move.Undone : Copy.Undone, CopyFailureReason(result), result == toolkit::CopySourceChanged};
  return std::nullopt;
}

// An entry found changed on the disk has the folder read again.
void ReportSingle(uint16_t n, const Failure& failure) {
  const std::string name = DirList->EntryName(n);
  ReportFailure(name + " " + std::string(failure.Undone) + ": " + failure.Reason);
  if (failure.Changed) ReadDirectoryAgain({name});
}

// The entries a tagged run has done, whether it was stopped before its end,
// the names of those found changed on the disk, and what the status row is
// to say of it (a failure with the error tone).
struct TaggedRun {
  std::vector<uint16_t> Done;
  bool Stopped = false;
  std::set<std::string> Changed;
  std::string Said;
  bool Failed = false;
};

// After a run's entries left the list: the folder is read again when some
// turned out changed on the disk.
void ReadAgainAfter(const TaggedRun& run) {
  if (!run.Changed.empty()) ReadDirectoryAgain(run.Changed);
}

// What the run said, and more after it.
void ShowRun(const TaggedRun& run, const std::string& more = "") {
  const std::string text = run.Said.empty() || more.empty() ? run.Said + more : run.Said + "; " + more;
  if (run.Failed) return ReportFailure(text);
  if (!text.empty()) ShowMessage(text);
}

// Does the operation on every tagged entry in list order, entries staying in
// the list during the walk, with its progress on the status row. Esc or a
// break stops the walk after the file in hand. Failures are counted and
// said after the walk, with the reason of the first; a stop says what was
// done.
template <typename Action>
TaggedRun RunTagged(const Operation& operation, uint32_t total, Action action) {
  toolkit::RunWatch watch;
  TaggedRun run;
  uint32_t number = 0, failed = 0;
  std::optional<Failure> first;
  for (uint16_t n = DirList->FirstTagged(); !watch.Stopped() && n <= DirList->Count(); n = DirList->NextTagged(n)) {
    ShowProgress(std::string(operation.Doing) + " " + std::to_string(++number) + " of " + std::to_string(total) + ": " +
                 DirList->EntryName(n));
    if (std::optional<Failure> failure = action(n)) {
      if (failure->Changed) run.Changed.insert(DirList->EntryName(n));
      if (failed++ == 0) first = std::move(failure);
    } else {
      run.Done.push_back(n);
    }
  }
  run.Stopped = number < total;
  ClearStatus();
  run.Said = run.Stopped ? StoppedText(uint32_t(run.Done.size()), total, operation.Done) : "";
  if (first) {
    run.Said +=
        (run.Said.empty() ? std::to_string(failed) + " of " + std::to_string(total) : "; " + std::to_string(failed)) +
        " " + std::string(first->Undone) + ": " + first->Reason;
    run.Failed = true;
  }
  return run;
}

}  // namespace

// A file the question did not say would be deleted for good, and was,
// is named on the status row.
void DeleteCurrent(uint8_t) {
  uint16_t n = DirList->Current();
  const std::string_view permanence = Permanence(DirList->EntryPath(n));
  if (!ConfirmCurrent(Delete, permanence)) return;
  uint32_t forGood = 0;
  if (std::optional<Failure> failure = DeleteEntry(n, forGood)) return ReportSingle(n, *failure);
  if (forGood > 0 && permanence.empty()) ShowMessage(ForGoodText(DirList->EntryName(n), 1));
  DirList->RemoveEntry(n);
}

void CopyOrMoveCurrent(uint8_t command) {
  const Operation& operation = CopyOrMove(command);
  uint16_t n = DirList->Current();
  if (!ConfirmCurrent(operation) || !AskDestination(operation, 1)) return;
  if (std::optional<Failure> failure = CopyOrMoveEntry(n, IsMove(command))) return ReportSingle(n, *failure);
  if (IsMove(command)) DirList->RemoveEntry(n);
}

// Only the files deleted leave the list: one that stays on the disk keeps
// its entry and its tag. The tagged files share a folder: the first tells
// whether they go to the trash.
void DeleteTagged(uint8_t) {
  const uint32_t total = CountTagged();
  if (total == 0) return ShowNothingTagged();
  const std::string_view permanence = Permanence(DirList->EntryPath(DirList->FirstTagged()));
  if (!ConfirmTagged(Delete, total, permanence)) return;
  uint32_t forGood = 0;
  const TaggedRun run = RunTagged(Delete, total, [&forGood](uint16_t n) { return DeleteEntry(n, forGood); });
  DirList->RemoveEntries(run.Done);
  ShowRun(run, forGood > 0 && permanence.empty() ? ForGoodText(std::to_string(forGood), forGood) : "");
  ReadAgainAfter(run);
}

// A move takes out the entries of the files moved; a copy keeps the tags,
// unless it was stopped: then the files copied lose theirs, and the rest
// stay tagged for another run.
void CopyOrMoveTagged(uint8_t command) {
  const Operation& operation = CopyOrMove(command);
  const uint32_t total = CountTagged();
  if (total == 0) return ShowNothingTagged();
  if (!ConfirmTagged(operation, total) || !AskDestination(operation, total)) return;
  const bool move = IsMove(command);
  TaggedRun run = RunTagged(operation, total, [move](uint16_t n) { return CopyOrMoveEntry(n, move); });
  ShowRun(run);
  if (move) {
    DirList->RemoveEntries(run.Done);
  } else if (run.Stopped) {
    for (uint16_t n : run.Done) DirList->Untag(n);
  }
  ReadAgainAfter(run);
}

}  // namespace shell
