/*
 * Turns an address into pure ASCII, escaping byte by byte but treating the host name apart.
 * AddressToSend first turns down a host that cannot be sent, then relies on EncodeAddress, which
 * refuses nothing. An address without a host is only escaped.
 */
#include "transfer/address_encoding.h"

#include "transfer/address_host.h"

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
    // "%" passes, so an escape already there is not escaped twice: "%20" stays "%20".
    default: return false;
    }
}

void AppendEncoded(std::string& encoded, std::string_view text)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // Unsigned, as a negative char would give a negative index into hex; byte 0xC3 becomes
        // "%C3".
        const auto c = static_cast<unsigned char>(ch);
        if (MustEncode(c)) {
            encoded += '%';
            encoded += hex[c >> 4];
            encoded += hex[c & 0x0f];
        } else {
            encoded += ch;
        }
    }
}

}  // namespace

std::string EncodeAddress(std::string_view address)
{
    std::string encoded;
    encoded.reserve(address.size());
    // A host name in another script goes in its IDNA form; escaped, it
    // would be no host name at all.
    if (const auto host = FindHostName(address)) {
        // Empty for an ASCII host too, which then takes the plain path below.
        if (auto idna = IdnaHostName(address.substr(host->Begin, host->Length))) {
            AppendEncoded(encoded, address.substr(0, host->Begin));
            encoded += *idna;
            AppendEncoded(encoded, address.substr(host->Begin + host->Length));
            return encoded;
        }
    }
    AppendEncoded(encoded, address);
    return encoded;
}

std::optional<std::string> AddressToSend(std::string_view address)
{
    if (const auto host = FindHostName(address)) {
        if (!HostNameSendable(address.substr(host->Begin, host->Length))) return std::nullopt;
    }
    return EncodeAddress(address);
}

}  // namespace quilvern
