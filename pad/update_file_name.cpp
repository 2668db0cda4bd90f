/*
 * Picks a name for a downloaded file, out of a Content-Disposition header or the address it came
 * from. ServedFileName splits the header with ParametersOf, decodes an extended name through
 * ExtendedValue, and turns to UpdateFileNameOf only when the header yields nothing. NamesNoFile
 * can then still reject the name taken from the address. No state is kept between calls.
 */
#include "pad/update_file_name.h"

#include "text/text_routines.h"

#include <vector>

namespace quilvern {

namespace {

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

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameAsciiText(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string_view TrimSpace(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

// The parameters of a header value ("attachment; filename=\"a;b.zip\""),
// with quoted strings unquoted; the value before the first ";" is skipped.
struct Parameter {
    std::string Name;
    std::string Value;
};

std::vector<Parameter> ParametersOf(std::string_view value)
{
    std::vector<Parameter> parameters;
    std::size_t at = value.find(';');
    while (at != std::string_view::npos && at < value.size()) {
        ++at;
        const std::size_t equals = value.find_first_of("=;", at);
        // A piece without "=" is dropped: at stays on its ";" and the next round steps past it, or
        // becomes npos and ends the loop.
        if (equals == std::string_view::npos || value[equals] == ';') {
            at = equals;
            continue;
        }
        Parameter parameter;
        parameter.Name = std::string(TrimSpace(value.substr(at, equals - at)));
        at = equals + 1;
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t')) ++at;
        if (at < value.size() && value[at] == '"') {
            // Inside quotes a ";" is part of the value and a backslash makes the next character
            // literal. A quote that never closes takes the rest of the text.
            for (++at; at < value.size() && value[at] != '"'; ++at) {
                if (value[at] == '\\' && at + 1 < value.size()) ++at;
                parameter.Value += value[at];
            }
            // Anything between the closing quote and the next ";" is ignored.
            at = value.find(';', at);
        } else {
            const std::size_t end = value.find(';', at);
            parameter.Value = std::string(TrimSpace(value.substr(at, end == std::string_view::npos ? end : end - at)));
            at = end;
        }
        parameters.push_back(std::move(parameter));
    }
    return parameters;
}

// charset'language'percent-encoded (RFC 8187); "" for another charset.
std::string ExtendedValue(std::string_view value)
{
    const std::size_t first = value.find('\'');
    // A missing first apostrophe carries npos on, so the single test below covers both.
    const std::size_t second = first == std::string_view::npos ? first : value.find('\'', first + 1);
    if (second == std::string_view::npos) return {};
    const std::string_view charset = value.substr(0, first);
    std::string decoded = PercentDecoded(value.substr(second + 1));
    if (SameAsciiText(charset, "utf-8")) return decoded;
    if (!SameAsciiText(charset, "iso-8859-1")) return {};
    std::string utf8;
    for (const char c : decoded) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // An ISO-8859-1 byte equals its code point, so two UTF-8 bytes hold it: 0xE9 becomes
            // 0xC3 0xA9.
            utf8 += static_cast<char>(0xC0 | (byte >> 6));
            utf8 += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

}  // namespace

bool NamesNoFile(std::string_view name)
{
    const auto dot = name.rfind('.');
    // Names such as ".zip" and "setup." count as having no extension, and so does an empty name.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == name.size()) return true;
    const std::string_view extension = name.substr(dot + 1);
    for (const std::string_view script : {"php", "asp", "aspx", "cgi", "jsp"})
        if (SameAsciiText(extension, script)) return true;
    return false;
}

std::string ServedFileName(std::string_view contentDisposition, std::string_view finalAddress)
{
    std::string plain;
    // A usable filename* returns at once wherever it stands, while a plain filename has to wait
    // for the end of the loop. Among plain ones the first that is not empty wins.
    for (const Parameter& parameter : ParametersOf(contentDisposition)) {
        if (SameAsciiText(parameter.Name, "filename*")) {
            if (std::string name = ExtendedValue(parameter.Value); !name.empty()) return name;
        } else if (SameAsciiText(parameter.Name, "filename") && plain.empty()) {
            plain = parameter.Value;
        }
    }
    if (!plain.empty()) return plain;
    std::string last = UpdateFileNameOf(finalAddress);
    return NamesNoFile(last) ? std::string() : last;
}

std::string UpdateFileNameOf(std::string_view downloadUrl)
{
    const std::string_view withoutQuery = downloadUrl.substr(0, downloadUrl.find_first_of("?#"));
    const std::string_view path = PathOf(withoutQuery);
    const auto lastSlash = path.rfind('/');
    // Decoding follows the split, so an escaped slash does not cut the name: "a%2Fb.zip" gives
    // "a/b.zip".
    return PercentDecoded(lastSlash == std::string_view::npos ? path : path.substr(lastSlash + 1));
}

}  // namespace quilvern
