#include "transfer/address_encoding.h"

namespace quilvern {

namespace {

bool MustEncode(unsigned char c)
{
    if (c <= 0x20 || c >= 0x7f) return true;  // controls, space, DEL, 8-bit bytes
    switch (c) {
    case '"':
    case '<':
    case '>':
    case '\\':
    case '^':
    case '`':
    case '{':
    case '|':
    case '}': return true;
    default: return false;
    }
}

}  // namespace

std::string EncodeAddress(std::string_view address)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(address.size());
    for (const char ch : address) {
        const auto c = static_cast<unsigned char>(ch);
        if (MustEncode(c)) {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0f];
        } else {
            encoded += ch;
        }
    }
    return encoded;
}

}  // namespace quilvern
