/*
 * Implements the byte-wise helpers for trimming, splitting and decoding; they know nothing of
 * encodings, and each leaves its input unchanged.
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
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be trimmed
    // as controls.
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

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Both digits must lie inside the text, so a "%" among the last two bytes is copied as it
        // is.
        const int high = text[i] == '%' && i + 2 < text.size() ? HexDigitValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexDigitValue(text[i + 2]) : -1;
        if (low < 0) {
            decoded += text[i];
            continue;
        }
        // The decoded byte is not looked at again: "%2541" becomes "%41", not "A".
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

}  // namespace quilvern
