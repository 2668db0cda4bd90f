#include "trust/signature_address.h"

#include <algorithm>

namespace quilvern {

std::string SignatureAddress(std::string_view address)
{
    // The path ends where the query or the fragment begins.
    const std::size_t pathEnd = std::min(address.find_first_of("?#"), address.size());
    // The host part runs from after "//" to the first "/" (or the path's end).
    const std::size_t slashes = address.substr(0, pathEnd).find("//");
    const std::size_t hostStart = slashes == std::string_view::npos ? 0 : slashes + 2;
    const bool noPath = address.substr(hostStart, pathEnd - hostStart).find('/') == std::string_view::npos;
    std::string signature(address.substr(0, pathEnd));
    signature += noPath ? "/.minisig" : ".minisig";
    signature += address.substr(pathEnd);
    return signature;
}

}  // namespace quilvern
