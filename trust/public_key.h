#pragma once
// The author's minisign public key: the Ed25519 key and the key id that
// names it in every signature it makes.
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

using KeyId = std::array<unsigned char, 8>;

struct PublicKey {
    KeyId Id{};
    std::array<unsigned char, 32> Key{};
};

// The key line of a ".pub" file (its second line): base64 of "Ed", the key
// id and the key. Surrounding white space is ignored; anything else that is
// not exactly such a line gives nullopt.
std::optional<PublicKey> ParsePublicKey(std::string_view keyLine);

// A whole ".pub" file: an "untrusted comment: " line, then the key line;
// lines after it are ignored, as minisign does.
std::optional<PublicKey> ParsePublicKeyFile(std::string_view fileText);

// The key id as minisign prints it (in the .pub file's comment, say): the id
// read as a little-endian number, in upper-case hexadecimal without leading
// zeros.
std::string KeyIdText(const KeyId& id);

}  // namespace quilvern
