#pragma once
// The text form shared by minisign's key and signature files: lines that
// may end in CR LF, comment lines with a fixed prefix, and base64 lines of a
// fixed number of bytes.
#include <cstddef>
#include <string_view>
#include <vector>

namespace quilvern {

inline constexpr std::string_view UntrustedCommentPrefix = "untrusted comment: ";
inline constexpr std::string_view TrustedCommentPrefix = "trusted comment: ";

// The lines of text, each without its "\n" and one "\r" before it. A final
// line without "\n" counts; an empty text has no lines.
std::vector<std::string_view> SplitLines(std::string_view text);

// Decodes standard base64 with its padding into exactly size bytes at out:
// false for any other length, a character outside the alphabet (white space
// included), wrong padding or stray bits in the last character.
bool DecodeBase64Exactly(std::string_view text, unsigned char* out, std::size_t size);

}  // namespace quilvern
