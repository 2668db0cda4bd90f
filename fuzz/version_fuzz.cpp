// Version tokens and comparison on arbitrary bytes. The input holds the
// installed and the PAD version text, separated by the first NUL byte (or
// split in half when there is none).
#include "integer_text.h"
#include "version_compare.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

constexpr std::string_view kDelimiters(" \"(),.:;");

// Maximal runs of non-delimiters, which the tokeniser must yield in order.
std::vector<std::string> ReferenceTokens(std::string_view text)
{
    std::vector<std::string> tokens;
    std::size_t at = 0;
    while ((at = text.find_first_not_of(kDelimiters, at)) != std::string_view::npos) {
        const std::size_t end = std::min(text.find_first_of(kDelimiters, at), text.size());
        tokens.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return tokens;
}

void CheckTokens(const std::string& text)
{
    std::string rest = text;
    std::string token;
    std::vector<std::string> tokens;
    for (;;) {
        const std::size_t before = rest.size();
        const bool found = NextVersionToken(rest, token);
        if (before > 0) Check(rest.size() < before);
        else Check(!found && rest.empty());
        Check(found == !token.empty());
        Check(token.find_first_of(kDelimiters) == std::string::npos);
        if (!found) break;
        tokens.push_back(token);
    }
    Check(rest.empty());
    Check(tokens == ReferenceTokens(text));
}

void CheckInteger(std::string_view text)
{
    const auto value = ReadIntegerText(text);
    bool raised = false;
    try {
        const std::int32_t converted = StrToInt(text);
        Check(value && converted == *value);
    } catch (const ConversionError&) {
        raised = true;
    }
    Check(raised == !value);
    if (value) Check(ReadIntegerText(std::to_string(*value)) == value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find('\0');
    const std::size_t padStart = split == std::string_view::npos ? (split = size / 2) : split + 1;
    const std::string installed(input.substr(0, split));
    const std::string pad(input.substr(padStart));

    (void)IsNewerVersion(installed, pad);
    Check(!IsNewerVersion(installed, installed));
    Check(!IsNewerVersion(pad, pad));
    Check(!IsNewerVersion(pad, " \t" + pad + "\r\n"));

    CheckTokens(installed);
    CheckTokens(pad);
    CheckInteger(installed);
    CheckInteger(pad);
    return 0;
}
