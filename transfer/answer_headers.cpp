/*
 * Collects an answer's header lines, fed in one at a time in arrival order, into plain fields.
 * Names match in any letter case, and a repeated header replaces the earlier value. RangeValidator
 * then chooses from what has been collected so far.
 */
#include "transfer/answer_headers.h"

#include "text/text_routines.h"

#include <charconv>

namespace quilvern {

namespace {

std::optional<std::uint64_t> RangeStartOf(std::string_view value)
{
    const std::string lower = LowerCaseAscii(value);
    if (!lower.starts_with("bytes ")) return std::nullopt;
    std::uint64_t start = 0;
    const char* first = value.data() + 6;
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(first, last, start);
    if (error != std::errc() || end == first || end == last || *end != '-') return std::nullopt;
    return start;
}

}  // namespace

void AnswerHeaders::Take(std::string_view line)
{
    line = TrimControl(line);
    if (line.starts_with("HTTP/")) {
        *this = AnswerHeaders();
        const auto space = line.find(' ');
        if (space != std::string_view::npos) {
            const std::string_view code = line.substr(space + 1, 3);
            // "HTTP/1.1 206 Partial Content" gives 206; without leading digits Status keeps the 0
            // of the reset.
            std::from_chars(code.data(), code.data() + code.size(), Status);
        }
        return;
    }
    // Only the first colon splits, so the time in a Last-Modified value stays whole.
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string name = LowerCaseAscii(TrimControl(line.substr(0, colon)));
    const std::string_view value = TrimControl(line.substr(colon + 1));
    if (name == "content-range")
        RangeStart = RangeStartOf(value);
    else if (name == "etag")
        ETag = value;
    else if (name == "last-modified")
        LastModified = value;
    else if (name == "content-disposition")
        ContentDisposition = value;
}

std::string AnswerHeaders::RangeValidator() const
{
    if (!ETag.empty() && !ETag.starts_with("W/")) return ETag;
    return LastModified;
}

}  // namespace quilvern
