/*
 * Prepares an address for display: the host changes to its IDNA form only when one of its labels
 * mixes scripts, and hidden characters are escaped in what is shown as written.
 */
#include "transfer/shown_address.h"

#include "text/hidden_characters.h"
#include "text/unicode_script.h"
#include "transfer/address_host.h"

namespace quilvern {

namespace {

bool AnyLabelMixesScripts(std::string_view host)
{
    // The <= lets an empty last label through and still ends: "a.b" starts labels at 0 and 2, then
    // stops at 4.
    for (std::size_t start = 0; start <= host.size();) {
        const auto dot = host.find('.', start);
        const std::size_t end = dot == std::string_view::npos ? host.size() : dot;
        if (MixesScripts(host.substr(start, end - start))) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

std::string ShownAddress(std::string_view address)
{
    // Hidden characters show as escapes wherever they stand: "<U+202E>moc.elgoog"
    // would read as "google.com".
    const auto span = FindHostName(address);
    if (!span) return HiddenCharactersEscaped(address);
    const std::string_view host = address.substr(span->Begin, span->Length);
    if (!AnyLabelMixesScripts(host)) return HiddenCharactersEscaped(address);
    const auto idna = IdnaHostName(host);
    // Without an IDNA form the host stays as written, with its escapes.
    if (!idna) return HiddenCharactersEscaped(address);
    return HiddenCharactersEscaped(address.substr(0, span->Begin)) + *idna +
           HiddenCharactersEscaped(address.substr(span->Begin + span->Length));
}

}  // namespace quilvern
