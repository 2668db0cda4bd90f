/*
 * Plain byte-wise searches and edits. TrimControl returns a view into its argument, whose
 * characters must therefore outlive the result; the other functions return strings of their own.
 */
#include "text/text_routines.h"

namespace quilvern {

std::string LowerCaseAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower) c = LowerCaseAscii(c);
    return lower;
}

std::string_view TrimControl(std::string_view text)
{
    // Compared as unsigned: where char is signed, a byte such as 0xC3 is negative and would be
    // trimmed like a control character.
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front())) text.remove_prefix(1);
    while (!text.empty() && isControl(text.back())) text.remove_suffix(1);
    return text;
}

std::string TextAfterLast(std::string_view text, char character)
{
    const auto at = text.rfind(character);
    if (at == std::string_view::npos) return std::string(text);
    return std::string(text.substr(at + 1));
}

std::string WithDetail(std::string text, std::string_view detail)
{
    if (!detail.empty()) text.append(": ").append(detail);
    return text;
}

}  // namespace quilvern
