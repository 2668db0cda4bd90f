/*
 * Cuts text into lines that are views into the caller's buffer, which must outlive them, and
 * decodes base64 into buffers of a fixed size.
 */
#include "trust/minisign_text.h"

#include "trust/sodium_ready.h"

#include <sodium.h>

namespace quilvern {

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// For 74 bytes the length test asks for 76 / 3 * 4 = 100 characters, for 64 bytes 88.
bool DecodeBase64Exactly(std::string_view text, unsigned char* out, std::size_t size)
{
    // Four characters for every three bytes, the last group padded.
    if (!SodiumReady() || text.size() != (size + 2) / 3 * 4) return false;
    std::size_t decoded = 0;
    // Given no end pointer, libsodium fails on characters left over after the base64.
    const int status = sodium_base642bin(out, size, text.data(), text.size(), nullptr, &decoded, nullptr,
                                         sodium_base64_VARIANT_ORIGINAL);
    return status == 0 && decoded == size;
}

}  // namespace quilvern
