// A text field on one screen row: a prompt, the text typed after it and the
// cursor at its end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace toolkit {

// Writes the prompt and the text across the row in attr (the text's tail
// when it does not fit) and puts the cursor, shown, behind the text.
void ShowField(uint16_t row, uint8_t attr, std::string_view prompt, std::string_view text);

}  // namespace toolkit
