#include "transfer/address_host.h"

#include "transfer/address_policy.h"

#include <idn2.h>

#include <algorithm>

namespace quilvern {

namespace {

// The end of "scheme://", or 0 when the address does not start with one.
std::size_t AuthorityStart(std::string_view address)
{
    const std::size_t scheme = AddressScheme(address).size();
    return scheme > 0 && address.substr(scheme, 3) == "://" ? scheme + 3 : 0;
}

struct IdnaText {
    char* Text = nullptr;
    ~IdnaText() { idn2_free(Text); }
};

}  // namespace

std::optional<HostSpan> FindHostName(std::string_view address)
{
    const std::size_t start = AuthorityStart(address);
    const std::size_t end = std::min(address.find_first_of("/?#", start), address.size());
    const std::string_view authority = address.substr(start, end - start);
    const auto at = authority.rfind('@');
    const std::size_t hostStart = at == std::string_view::npos ? 0 : at + 1;
    const std::string_view rest = authority.substr(hostStart);
    if (rest.empty() || rest.front() == '[') return std::nullopt;
    return HostSpan{start + hostStart, std::min(rest.find(':'), rest.size())};
}

std::optional<std::string> IdnaHostName(std::string_view host)
{
    if (std::none_of(host.begin(), host.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; }))
        return std::nullopt;
    if (host.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string name(host);
    // Non-transitional processing first, as browsers do ("ß" stays itself);
    // the transitional one for names valid only under IDNA 2003.
    for (const int flags : {IDN2_NONTRANSITIONAL, IDN2_TRANSITIONAL}) {
        IdnaText ascii;
        if (idn2_to_ascii_8z(name.c_str(), &ascii.Text, flags) == IDN2_OK && ascii.Text) return std::string(ascii.Text);
    }
    return std::nullopt;
}

}  // namespace quilvern
