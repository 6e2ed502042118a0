// The status row (row 25) outside the prompts: the progress of a run over
// files, and messages that say what went wrong, kept until the next key.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace shell {

// Writes text across the status row (cut at its width), blanks after it.
void ShowStatus(std::string_view text);
void ClearStatus();
// The progress of a run, with how to stop it at the row's end.
void ShowProgress(std::string_view text);
// A message that stays until the next key: ShowMessage for a failure whose
// tone has already sounded, ReportFailure sounds the error tone with it.
void ShowMessage(std::string_view text);
void ReportFailure(std::string_view text);
// A question on the status row: writes the prompt, waits for a key typed
// after it showed, blanks eraseWidth columns of the row and gives the key's
// character. Confirm: whether it is Y (or y).
uint8_t Ask(std::string_view prompt, size_t eraseWidth);
bool Confirm(std::string_view prompt, size_t eraseWidth);
// With a message showing: draws the list as it now stands, waits for a key
// or a mouse action (which is left for the list) and erases the message.
void AwaitMessageKey();
// What a run that was stopped had done: "682 of 2000 copied; stopped".
std::string StoppedText(uint32_t done, uint32_t total, std::string_view past);
// What was deleted for good where the trash was meant: "A.GIF deleted for
// good: no trash took it".
std::string ForGoodText(std::string_view what, uint32_t count);
// The message of a tagged command with no file tagged.
void ShowNothingTagged();
// A DOS error in a few words: "access denied".
std::string DosErrorText(uint16_t error);

// Forgets a message (the start of a run of the program).
void ResetStatus();

}  // namespace shell
