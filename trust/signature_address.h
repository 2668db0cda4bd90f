#pragma once
#include <string>
#include <string_view>

namespace quilvern {

// Where the signature of the file at address lies: ".minisig" appended to
// the address's path, before any "?query" or "#fragment". An address whose
// path is empty ("http://host") gets "/.minisig", so that the host name
// stays as it is.
std::string SignatureAddress(std::string_view address);

}  // namespace quilvern
