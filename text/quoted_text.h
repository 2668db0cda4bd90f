#pragma once
// Outside input (a PAD value, a path) quoted in a message, a report line or
// a diagnostic line: cut to a size its reader can take, never through a
// UTF-8 character.
#include <cstddef>
#include <string>
#include <string_view>

namespace quilvern {

// Where a cut of text after at most maxBytes bytes falls: maxBytes, or fewer
// so as not to split a UTF-8 character.
std::size_t CutAtCharacter(std::string_view text, std::size_t maxBytes);

inline constexpr std::size_t QuotedTextLimit = 200;

// For an error message, which a message box must be able to show: the text
// itself when it fits; otherwise its first 200 bytes (fewer when that would
// split a UTF-8 character) and "…", written in the text's own encoding:
// UTF-8 after UTF-8, Windows-1252 after anything else, so that the message
// reads the same way as the text.
std::string QuoteOutsideText(std::string_view text);

// For the check tool's report: in double quotes, shown the way the wizard
// would show it (UTF-8, else read as Windows-1252), line breaks and other
// control characters written as \r, \n, \t or \xHH (the C1 controls as
// \xC2\xHH), cut after maxLength bytes with "..." so that a runaway value
// cannot flood the report.
std::string Quoted(std::string_view bytes, std::size_t maxLength = 80);

// For a diagnostic line: in double quotes, cut after maxBytes with the whole
// length named (Diagnose escapes the whole line once).
std::string QuotedValue(std::string_view text, std::size_t maxBytes = 200);

}  // namespace quilvern
