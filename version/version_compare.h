#pragma once
// Deciding whether the PAD version is newer than the installed one: tokens
// compared left to right, as numbers where both are numbers and as padded
// text otherwise.
#include <string>
#include <string_view>

namespace quilvern {

// Cuts the next token off the front of rest; true when a non-empty token was
// found. Delimiters: space, double quote, "(", ")", ",", ".", ":" and ";".
bool NextVersionToken(std::string& rest, std::string& token);

// The same cut on a view: rest is advanced and token views into the text
// rest viewed, so walking a whole text takes time in proportion to its length.
bool NextVersionToken(std::string_view& rest, std::string_view& token);

// True when pad is newer than installed; neither text is changed.
bool IsNewerVersion(const std::string& installed, const std::string& pad);

}  // namespace quilvern
