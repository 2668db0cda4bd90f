/*
 * Stores an HTTP answer as a user entry and later asks the server whether it changed.
 * WriteKeptAnswer and ReadKeptAnswer share one layout, so a change to one needs the same change in
 * the other. An entry read back feeds ConditionalHeaders, and IsNotModified then tells from the
 * download's result whether the kept body still stands.
 */
#include "transfer/kept_answer.h"

#include "files/user_store.h"

namespace quilvern {

namespace {

// Real validators are a few dozen bytes; a longer one is no header value
// worth sending back.
constexpr std::size_t MaxValidatorBytes = 1024;
constexpr std::string_view ETagLine = "ETag: ";
constexpr std::string_view LastModifiedLine = "Last-Modified: ";

// A line break would end the stored line, or the request header, too early.
bool Usable(std::string_view validator)
{
    return validator.size() <= MaxValidatorBytes && validator.find_first_of("\r\n") == std::string_view::npos;
}

}  // namespace

std::optional<KeptAnswer> ReadKeptAnswer(const std::string& folder, std::string_view kind, std::string_view address,
                                         std::uint64_t maxBodyBytes, std::string& why)
{
    // The longest header that can be valid: two validators of 1024 bytes, prefixes of 6 and 15,
    // and three newlines, 2072 bytes in all.
    const std::size_t headerRoom = 2 * MaxValidatorBytes + ETagLine.size() + LastModifiedLine.size() + 3;
    const UserEntry entry = ReadUserEntry(folder, kind, address, static_cast<std::size_t>(maxBodyBytes) + headerRoom);
    if (!entry.Found) {
        why = entry.Why;
        return std::nullopt;
    }
    // "ETag: …\nLast-Modified: …\n\n" and the body.
    const std::string& content = entry.Content;
    const std::size_t etagEnd = content.find('\n');
    // For npos, etagEnd + 1 would wrap to 0 and search from the start, so npos is passed on as it
    // is.
    const std::size_t modifiedEnd = etagEnd == std::string::npos ? etagEnd : content.find('\n', etagEnd + 1);
    const bool wellFormed = modifiedEnd != std::string::npos && content.starts_with(ETagLine) &&
                            std::string_view(content).substr(etagEnd + 1).starts_with(LastModifiedLine) &&
                            modifiedEnd + 1 < content.size() && content[modifiedEnd + 1] == '\n';
    if (!wellFormed) {
        why = "the kept entry is damaged";
        return std::nullopt;
    }
    KeptAnswer answer;
    answer.ETag = content.substr(ETagLine.size(), etagEnd - ETagLine.size());
    answer.LastModified =
        content.substr(etagEnd + 1 + LastModifiedLine.size(), modifiedEnd - etagEnd - 1 - LastModifiedLine.size());
    // Skips both newlines; an empty body starts exactly at the end of content, which substr
    // allows.
    answer.Body = content.substr(modifiedEnd + 2);
    // Short validators leave header room that an oversized body could fill, so the body is
    // measured again by itself.
    if ((answer.ETag.empty() && answer.LastModified.empty()) || !Usable(answer.ETag) || !Usable(answer.LastModified) ||
        answer.Body.size() > maxBodyBytes) {
        why = "the kept entry is damaged";
        return std::nullopt;
    }
    return answer;
}

std::string WriteKeptAnswer(const std::string& folder, std::string_view kind, std::string_view address,
                            const KeptAnswer& answer)
{
    if (answer.ETag.empty() && answer.LastModified.empty()) return "the answer names no ETag or Last-Modified";
    if (!Usable(answer.ETag) || !Usable(answer.LastModified)) return "the answer's validator is too long";
    std::string content;
    content.reserve(answer.Body.size() + answer.ETag.size() + answer.LastModified.size() + 32);
    content += ETagLine;
    content += answer.ETag;
    content += '\n';
    content += LastModifiedLine;
    content += answer.LastModified;
    content += "\n\n";
    content += answer.Body;
    return WriteUserEntry(folder, kind, address, content);
}

std::vector<std::string> ConditionalHeaders(const KeptAnswer& answer)
{
    std::vector<std::string> headers;
    if (!answer.ETag.empty()) headers.push_back("If-None-Match: " + answer.ETag);
    if (!answer.LastModified.empty()) headers.push_back("If-Modified-Since: " + answer.LastModified);
    return headers;
}

// 304 lies outside 200..299 and so arrives as a failed download; ask this before treating the
// result as an error.
bool IsNotModified(const DownloadResult& result)
{
    return result.Why == DownloadResult::Reason::HttpStatus && result.Status == 304;
}

}  // namespace quilvern
