#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// An address as the web site row shows it: a host name with a label that
// mixes scripts (a look-alike of another name, "pаypal" with a Cyrillic
// "а") in its IDNA form, as browsers show such names; anything else as
// written, but that controls, bidi and zero-width characters show as %XX
// escapes of their UTF-8 bytes.
std::string ShownAddress(std::string_view address);

}  // namespace quilvern
