#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// The address as a browser would send it: a host name in another script in
// its IDNA form ("xn--..."); elsewhere a space, control characters, '"',
// '<', '>', '\', '^', '`', '{', '|', '}' and bytes from 0x80 up become %XX;
// everything else, existing %XX escapes and the address's structure
// (scheme, host, "?", "#") stays as written. A host name without a valid
// IDNA form is escaped with the rest, which no server answers to.
std::string EncodeAddress(std::string_view address);

// The address as it will be sent (EncodeAddress), or nullopt when its host
// name is not all ASCII and has no IDNA form: mapped, it would be another
// address, or none.
std::optional<std::string> AddressToSend(std::string_view address);

}  // namespace quilvern
