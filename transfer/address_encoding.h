#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// The address as a browser would send it: a space, control characters,
// '"', '<', '>', '\', '^', '`', '{', '|', '}' and bytes from 0x80 up become
// %XX; everything else, existing %XX escapes and the address's structure
// (scheme, host, "?", "#") stays as written.
std::string EncodeAddress(std::string_view address);

}  // namespace quilvern
