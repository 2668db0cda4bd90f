#include "trust/public_key.h"

#include "text/text_routines.h"
#include "trust/minisign_text.h"

#include <algorithm>

namespace quilvern {

namespace {

// "Ed", the key id, the key.
constexpr std::size_t PublicKeyBytes = 2 + 8 + 32;

}  // namespace

std::optional<PublicKey> ParsePublicKey(std::string_view keyLine)
{
    std::array<unsigned char, PublicKeyBytes> bytes{};
    if (!DecodeBase64Exactly(TrimControl(keyLine), bytes.data(), bytes.size())) return std::nullopt;
    if (bytes[0] != 'E' || bytes[1] != 'd') return std::nullopt;
    PublicKey key;
    std::copy_n(bytes.begin() + 2, key.Id.size(), key.Id.begin());
    std::copy_n(bytes.begin() + 2 + key.Id.size(), key.Key.size(), key.Key.begin());
    return key;
}

std::optional<PublicKey> ParsePublicKeyFile(std::string_view fileText)
{
    const std::vector<std::string_view> lines = SplitLines(fileText);
    if (lines.size() < 2 || !lines[0].starts_with(UntrustedCommentPrefix)) return std::nullopt;
    return ParsePublicKey(lines[1]);
}

std::string KeyIdText(const KeyId& id)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Most significant byte first: the last of the little-endian bytes.
    std::string text(2 * id.size(), '0');
    for (std::size_t i = 0; i < id.size(); ++i) {
        const unsigned char byte = id[id.size() - 1 - i];
        text[2 * i] = hex[byte >> 4];
        text[2 * i + 1] = hex[byte & 0x0f];
    }
    // minisign writes no leading zeros (but one digit at least).
    text.erase(0, std::min(text.find_first_not_of('0'), text.size() - 1));
    return text;
}

}  // namespace quilvern
