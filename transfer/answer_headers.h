#pragma once
// What a download needs from an answer's header lines: its status, where a
// partial answer starts, and its validators, for taking a broken transfer
// up again and for asking whether a file changed.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

struct AnswerHeaders {
    long Status = 0;
    std::optional<std::uint64_t> RangeStart;  // "Content-Range: bytes <start>-<end>/<size>"
    std::string ETag;                         // as sent, quotes included
    std::string LastModified;
    std::string ContentDisposition;

    // One header line as libcurl hands it over (with its line end); a status
    // line starts the next answer (after a redirect, say) and forgets the
    // headers of the one before.
    void Take(std::string_view line);

    // What If-Range may name: a strong ETag, else Last-Modified; "" when
    // the answer gave neither (a weak ETag cannot be used for a range).
    std::string RangeValidator() const;
};

}  // namespace quilvern
