#pragma once
// The host of an address, and its IDNA form for host names in other scripts.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

// Where the host name stands in an address: after "scheme://" and any user
// information, or at the start of an address without a scheme (which is
// fetched as http), up to a port, the path, the query or the fragment. An
// IPv6 literal in brackets is no host name: nullopt, as for an address
// without a host ("file:///x", a local path).
struct HostSpan {
    std::size_t Begin = 0;
    std::size_t Length = 0;
};
std::optional<HostSpan> FindHostName(std::string_view address);

// The host name's IDNA 2008 (UTS #46) form with the STD3 rules, "xn--"
// labels for labels in other scripts; nullopt when the name is all ASCII
// already or has no valid IDNA form (text that is not UTF-8, say). The form
// holds only letters, digits, "-" and ".": mapping turns full-width and
// other compatibility characters into ASCII ("／" into "/", "：" into ":"),
// and a name whose mapping would make a delimiter, a control or a space of
// them has no form.
std::optional<std::string> IdnaHostName(std::string_view host);

// Whether the host name (as FindHostName finds it) is one to send: with an
// IDNA form, or all ASCII without "%", controls, spaces or the characters
// an address escapes.
bool HostNameSendable(std::string_view host);

}  // namespace quilvern
