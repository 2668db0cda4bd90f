#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// A PAD value for a message: in double quotes, shown the way the wizard
// would show it (UTF-8, else read as Windows-1252), line breaks and other
// control characters written as \r, \n, \t or \xHH, cut after maxLength
// characters with "..." so that a runaway value cannot flood the report.
std::string Quoted(std::string_view bytes, std::size_t maxLength = 80);

}  // namespace quilvern
