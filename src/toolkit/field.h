// A text field on one screen row: a prompt, the text typed after it and the
// cursor at its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace toolkit {

// Writes the prompt and the text across the row in attr (the text's tail
// when it does not fit) and puts the cursor, shown, behind the text.
void ShowField(uint16_t row, uint8_t attr, std::string_view prompt, std::string_view text);

// Reads a line of text in a field that starts empty; keys typed before it
// shows are dropped. Enter gives the text; Esc, Ctrl-C and Ctrl-Break give
// nothing; Backspace takes back the last character; every other key with a
// character (a control character too) goes into the text, up to maxLength
// characters, beyond which the error tone sounds; keys without a character
// are passed over. The cursor is put back as it was.
std::optional<std::string> ReadLine(uint16_t row, uint8_t attr, std::string_view prompt, size_t maxLength);

}  // namespace toolkit
