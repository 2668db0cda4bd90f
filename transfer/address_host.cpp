#include "transfer/address_host.h"

#include "transfer/address_policy.h"

#include <idn2.h>

#include <algorithm>

namespace quilvern {

namespace {

// The end of "scheme://", or 0 when the address does not start with one.
// libcurl reads one to three slashes after the scheme's ":" alike
// ("http:/host/"), so the host starts after them too, but for "file:".
std::size_t AuthorityStart(std::string_view address)
{
    const std::string name = FetchScheme(address);
    const std::size_t scheme = name.size();
    if (scheme == 0) return 0;
    // "file:///path" has an empty host, "file:/path" none: the path is no host.
    if (name == "file") return address.substr(scheme, 3) == "://" ? scheme + 3 : address.size();
    std::size_t start = scheme + 1;
    for (int slashes = 0; slashes < 3 && start < address.size() && address[start] == '/'; ++slashes) ++start;
    return start;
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

namespace {

bool AllAscii(std::string_view text)
{
    return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// Letters, digits, "-" and ".": what a host name sent may hold.
bool PlainHostName(std::string_view name)
{
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    });
}

}  // namespace

std::optional<std::string> IdnaHostName(std::string_view host)
{
    if (AllAscii(host)) return std::nullopt;
    if (host.find('\0') != std::string_view::npos) return std::nullopt;
    const std::string name(host);
    // Non-transitional processing first, as browsers do ("ß" stays itself);
    // the transitional one for names valid only under IDNA 2003. libidn2's
    // STD3 rules drop what maps to anything but letters, digits and "-"
    // ("127.0.0.1：80" gives "127.0.0.180"): the form counts only when the
    // mapping without them is the same, and plain.
    for (const int flags : {IDN2_NONTRANSITIONAL, IDN2_TRANSITIONAL}) {
        IdnaText strict;
        IdnaText mapped;
        if (idn2_to_ascii_8z(name.c_str(), &strict.Text, flags | IDN2_USE_STD3_ASCII_RULES) == IDN2_OK &&
            idn2_to_ascii_8z(name.c_str(), &mapped.Text, flags) == IDN2_OK && strict.Text && mapped.Text &&
            std::string_view(strict.Text) == mapped.Text && PlainHostName(strict.Text))
            return std::string(strict.Text);
    }
    return std::nullopt;
}

bool HostNameSendable(std::string_view host)
{
    if (!AllAscii(host)) return IdnaHostName(host).has_value();
    // libcurl decodes escapes in a host name, and maps what it decodes
    // itself: a "%" there is no host name's, nor a control or a space.
    return std::none_of(host.begin(), host.end(), [](char c) {
        return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f ||
               std::string_view("%\"<>\\^`{|}").find(c) != std::string_view::npos;
    });
}

}  // namespace quilvern
