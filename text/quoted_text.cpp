#include "text/quoted_text.h"

#include "text/display_text.h"

namespace quilvern {

std::string QuoteOutsideText(std::string_view text)
{
    if (text.size() <= QuotedTextLimit) return std::string(text);
    std::string_view head = text.substr(0, QuotedTextLimit);
    std::size_t cut = QuotedTextLimit;
    // Back over continuation bytes to the start of the character the cut falls in.
    for (int back = 0; back < 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back) --cut;
    // Valid UTF-8 is the one text that display conversion leaves as it is.
    const std::string_view utf8Head = text.substr(0, cut);
    if (DisplayUtf8(utf8Head) == utf8Head) return std::string(utf8Head) + "\xE2\x80\xA6";
    return std::string(head) + "\x85";
}

}  // namespace quilvern
