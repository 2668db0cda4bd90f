#include "transfer/address_policy.h"

#include "text/text_routines.h"

#include <array>

namespace quilvern {

namespace {

// Uses x schemes ("-" refused). Except in the user's own texts a scheme
// counts only when ":/" follows it, the way libcurl reads an address; with
// none libcurl guesses http (ftp for a host starting "ftp."). In the user's
// own texts "no scheme" is a local path.
//
//                     http(s)  ftp  ftps  file  mailto  no scheme  other
// OpenFromPad           yes    yes  yes    -      -        -         -
// OpenFromSettings      yes    yes  yes   yes    yes      yes        -
// DownloadFromSettings  yes    yes  yes   yes     -       yes        -
// DownloadFromPad       yes    yes  yes    -      -       yes        -
// Redirect              yes    yes  yes    -      -        -         -
//
// ftps is ftp over TLS: wherever ftp is accepted, refusing the safer form of
// it would make no sense, so it is accepted in the same places. A downloaded
// file never leads to a local file, a mail form or a program; only the user's
// own texts may.
enum Column { Web, Ftp, Ftps, File, Mailto, NoScheme, Other };
constexpr std::array<std::array<bool, 7>, 5> Table = {{
    {true, true, true, false, false, false, false},
    {true, true, true, true, true, true, false},
    {true, true, true, true, false, true, false},
    {true, true, true, false, false, true, false},
    {true, true, true, false, false, false, false},
}};

Column ColumnOf(const std::string& scheme)
{
    if (scheme == "http" || scheme == "https") return Web;
    if (scheme == "ftp") return Ftp;
    if (scheme == "ftps") return Ftps;
    if (scheme == "file") return File;
    if (scheme == "mailto") return Mailto;
    if (scheme.empty()) return NoScheme;
    return Other;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsSchemeCharacter(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

// The scheme libcurl will use: "localhost:8080/pad.xml" has none (libcurl
// guesses http), "c:/x" has "c". libcurl takes any scheme character
// first ("00.1p:/x" has "00.1p", "-s:/x" has "-s").
std::string NetworkScheme(std::string_view address)
{
    if (address.empty() || !IsSchemeCharacter(address[0])) return {};
    std::size_t end = 1;
    while (end < address.size() && IsSchemeCharacter(address[end])) ++end;
    if (address.substr(end, 2) != ":/") return {};
    return LowerCaseAscii(address.substr(0, end));
}

}  // namespace

std::string FetchScheme(std::string_view address)
{
    return NetworkScheme(address);
}

std::string AddressScheme(std::string_view address)
{
    const auto colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAsciiLetter(address[0])) return {};
    for (std::size_t i = 1; i < colon; ++i) {
        if (!IsSchemeCharacter(address[i])) return {};
    }
    return LowerCaseAscii(address.substr(0, colon));
}

bool IsAllowed(AddressUse use, std::string_view address)
{
    if (address.empty()) return false;
    const std::string scheme = use == AddressUse::OpenFromSettings ? AddressScheme(address) : NetworkScheme(address);
    return Table[static_cast<std::size_t>(use)][ColumnOf(scheme)];
}

const char* CurlProtocols(AddressUse use)
{
    switch (use) {
    case AddressUse::DownloadFromSettings: return "http,https,ftp,ftps,file";
    case AddressUse::DownloadFromPad:
    case AddressUse::Redirect: return "http,https,ftp,ftps";
    case AddressUse::OpenFromPad:
    case AddressUse::OpenFromSettings: break;
    }
    return "";
}

std::string WithWebScheme(std::string_view address)
{
    if (!NetworkScheme(address).empty()) return std::string(address);
    // Bytes from 0x80 up are the letters of a host name in another script.
    auto inHostName = [](char c) {
        return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
               static_cast<unsigned char>(c) >= 0x80;
    };
    std::size_t end = 0;
    while (end < address.size() && inHostName(address[end])) ++end;
    const std::string_view host = address.substr(0, end);
    const bool hostFirst =
        !host.empty() && host.front() != '.' && host.front() != '-' && host.find('.') != std::string_view::npos &&
        (end == address.size() || std::string_view("/:?#").find(address[end]) != std::string_view::npos);
    return hostFirst ? "http://" + std::string(address) : std::string(address);
}

std::string AddressToOpen(std::string_view linkText)
{
    if (AddressScheme(linkText) != "mailto") return std::string(linkText);
    const auto end = linkText.find_first_of("?#");
    return std::string(linkText.substr(0, end));
}

}  // namespace quilvern
