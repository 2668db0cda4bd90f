// The address policy together with the mapping of host names: whatever the
// download gate takes (the policy on the address as written and as it will
// be sent, as CheckAddress applies it), libcurl's own parser reads, from the
// address sent, the scheme, host and port the policy saw in the address as
// written. The first byte chooses the use.
#include "transfer/address_encoding.h"
#include "transfer/address_host.h"
#include "transfer/address_policy.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

using namespace quilvern;

namespace {

void Check(bool condition, const char* what, const std::string& address, const std::string& sent)
{
    if (condition) return;
    std::fprintf(stderr, "%s\naddress: %s\nsent:    %s\n", what, address.c_str(), sent.c_str());
    std::abort();
}

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

struct CurlParts {
    std::string Scheme, Host, Port;
};

std::optional<std::string> Part(CURLU* url, CURLUPart part)
{
    char* text = nullptr;
    if (curl_url_get(url, part, &text, 0) != CURLUE_OK) return std::nullopt;
    std::string value = text ? text : "";
    curl_free(text);
    return value;
}

// libcurl's reading of the address, as it will fetch it; nullopt when it
// takes it for no address at all (then nothing is sent).
std::optional<CurlParts> CurlReads(const std::string& address)
{
    CURLU* url = curl_url();
    if (!url) return std::nullopt;
    std::optional<CurlParts> parts;
    if (curl_url_set(url, CURLUPART_URL, address.c_str(), CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        parts.emplace();
        parts->Scheme = Part(url, CURLUPART_SCHEME).value_or("");
        parts->Host = Part(url, CURLUPART_HOST).value_or("");
        parts->Port = Part(url, CURLUPART_PORT).value_or("");
    }
    curl_url_cleanup(url);
    return parts;
}

// The port written after the host name in the address as written.
std::string WrittenPort(std::string_view address, const HostSpan& host)
{
    std::string_view rest = address.substr(host.Begin + host.Length);
    if (!rest.starts_with(':')) return {};
    rest.remove_prefix(1);
    return std::string(rest.substr(0, rest.find_first_of("/?#")));
}

// libcurl writes a port without its leading zeros, and none for ":" alone.
bool SamePort(const std::string& curl, const std::string& written)
{
    const auto digits = written.find_first_not_of('0');
    const std::string number = digits == std::string::npos ? (written.empty() ? "" : "0") : written.substr(digits);
    return curl == number;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 4096) return 0;
    constexpr AddressUse Uses[] = {AddressUse::DownloadFromSettings, AddressUse::DownloadFromPad, AddressUse::Redirect};
    const AddressUse use = Uses[data[0] % 3];
    const std::string address(reinterpret_cast<const char*>(data + 1), size - 1);
    if (address.empty() || address.find('\0') != std::string::npos) return 0;

    // The gate of every download (CheckAddress).
    if (!IsAllowed(use, address)) return 0;
    const std::optional<std::string> sent = AddressToSend(address);
    if (!sent) return 0;
    if (!IsAllowed(use, *sent) || FetchScheme(*sent) != FetchScheme(address)) return 0;

    for (const unsigned char c : *sent)
        Check(c > 0x20 && c < 0x7f && c != '`', "a control, space, 8-bit byte or backtick is sent", address, *sent);

    const std::optional<CurlParts> curl = CurlReads(*sent);
    if (!curl) return 0;
    const std::string scheme = FetchScheme(address);
    if (!scheme.empty())
        Check(Lower(curl->Scheme) == scheme, "libcurl reads another scheme", address, *sent);
    else
        Check(Lower(curl->Scheme) != "file", "libcurl reads a local file where the policy saw none", address, *sent);

    const auto host = FindHostName(address);
    if (!host) return 0;  // an IPv6 literal, or no host
    const std::string_view written = std::string_view(address).substr(host->Begin, host->Length);
    std::string mapped = Lower(IdnaHostName(written).value_or(std::string(written)));
    // libcurl writes an IPv4 address in any of its forms ("7", "0x7f.1") dotted.
    in_addr ipv4{};
    if (inet_aton(mapped.c_str(), &ipv4) != 0) mapped = inet_ntoa(ipv4);
    Check(Lower(curl->Host) == mapped, "libcurl reads another host", address, *sent);
    Check(SamePort(curl->Port, WrittenPort(address, *host)), "libcurl reads another port", address, *sent);
    return 0;
}
