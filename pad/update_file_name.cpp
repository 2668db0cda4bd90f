#include "pad/update_file_name.h"

namespace quilvern {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string PercentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int high = text[i] == '%' && i + 2 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = high >= 0 ? HexValue(text[i + 2]) : -1;
        if (low < 0) {
            decoded += text[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return decoded;
}

// The path of the address: after "scheme://" and the host, or the whole
// text of an address without a scheme (which the download reads as a host
// followed by a path, so its last segment is the same).
std::string_view PathOf(std::string_view address)
{
    const auto separator = address.find("://");
    if (separator == std::string_view::npos || address.substr(0, separator).find('/') != std::string_view::npos)
        return address;
    const auto pathStart = address.find('/', separator + 3);
    return pathStart == std::string_view::npos ? std::string_view() : address.substr(pathStart);
}

}  // namespace

std::string UpdateFileNameOf(std::string_view downloadUrl)
{
    const std::string_view withoutQuery = downloadUrl.substr(0, downloadUrl.find_first_of("?#"));
    const std::string_view path = PathOf(withoutQuery);
    const auto lastSlash = path.rfind('/');
    return PercentDecoded(lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1));
}

}  // namespace quilvern
