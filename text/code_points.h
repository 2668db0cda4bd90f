#pragma once
// The characters of UTF-8 text, one at a time.
#include <cstddef>
#include <string_view>

namespace quilvern {

// The code point at `at`, and `at` moved past it; a byte that starts no
// valid sequence counts as itself (a Windows-1252 letter, say).
char32_t CodePointAt(std::string_view text, std::size_t& at);

// How many bytes at the start of `text` are ASCII (read 8 at a time: page
// texts run to megabytes).
std::size_t AsciiRunLength(std::string_view text);

}  // namespace quilvern
