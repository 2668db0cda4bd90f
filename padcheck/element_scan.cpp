#include "padcheck/element_scan.h"

#include "pad/tag_value.h"
#include "text/quoted_text.h"
#include "text/text_routines.h"

#include <optional>
#include <string>
#include <vector>

namespace quilvern {

namespace {

constexpr auto NotFound = std::string_view::npos;

std::size_t FindFrom(std::string_view text, std::string_view tag, std::size_t from)
{
    if (from > text.size()) return NotFound;
    const std::size_t at = FindIgnoringAsciiCase(text.substr(from), tag);
    return at == NotFound ? NotFound : from + at;
}

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

// The text between start and the first closeTag before end; nullopt when the
// closing tag does not occur there.
std::optional<std::string_view> ValueBefore(std::string_view text, std::size_t start, std::size_t end,
                                            std::string_view closeTag)
{
    const std::size_t close = FindIgnoringAsciiCase(text.substr(start, end - start), closeTag);
    if (close == NotFound) return std::nullopt;
    return text.substr(start, close);
}

// An opening tag with something between the name and ">": white space or
// attributes, or the "/" of a self-closing tag. The wizard sees neither.
// The tag's end is looked for only for the warnings that are kept: in a
// text of such tags with no ">" after them, looking for every one would
// read the rest of the text each time.
void ReportUnseenTag(std::string_view text, std::size_t at, std::string_view name, WarningSink& sink)
{
    sink.AddMade("tag-not-recognised", std::string(name), at, [&] {
        const std::size_t end = text.find('>', at);
        const std::string_view tag = text.substr(at, end == NotFound ? NotFound : end + 1 - at);
        const bool selfClosing = end != NotFound && end > at && text[end - 1] == '/';
        const std::string literal = std::string("<").append(name).append(">");
        return selfClosing
                   ? "self-closing tag " + Quoted(tag, 60) + ": the wizard looks only for " + literal +
                         " and reads no value here"
                   : "tag " + Quoted(tag, 60) + " has white space or attributes inside: the wizard looks only for " +
                         literal + " and does not see this element";
    });
}

void ReportFirstValue(std::string_view text, std::size_t at, std::string_view name, WarningSink& sink)
{
    const std::string element(name);
    const std::string openTag = "<" + element + ">";
    const std::string closeTag = "</" + element + ">";
    const std::size_t start = at + openTag.size();
    const auto raw = ValueBefore(text, start, text.size(), closeTag);
    if (!raw) {
        sink.Add("missing-closing-tag", element, at,
                 openTag + " has no " + closeTag + " after it: the wizard reads an empty value");
        return;
    }
    if (raw->find('<') != NotFound) {
        sink.Add("missing-closing-tag", element, at,
                 "the value runs on over other markup up to the next " + closeTag +
                     ": a closing tag is probably missing or mistyped; the wizard reads " +
                     Quoted(TrimControl(*raw), 60));
    }
    const std::string_view trimmed = TrimControl(*raw);
    if (trimmed.empty()) {
        sink.Add("empty-element", element, at, openTag + " is empty: the wizard reads no value");
    } else if (trimmed.size() != raw->size()) {
        const std::size_t before = static_cast<std::size_t>(trimmed.data() - raw->data());
        const std::size_t after = raw->size() - trimmed.size() - before;
        sink.Add("value-trimmed", element, at,
                 "the wizard removes " + std::to_string(before) + " blank or control characters before the value and " +
                     std::to_string(after) + " after it, and reads " + Quoted(trimmed, 60));
    }
}

}  // namespace

std::size_t ScanElement(std::string_view text, std::string_view name, WarningSink& sink)
{
    const std::string element(name);
    const std::string stem = "<" + element;
    const std::string openTag = stem + ">";
    const std::string closeTag = "</" + element + ">";

    // Every "<name" followed by ">" is a tag the wizard recognises; followed
    // by a blank or "/" it is the same element in a form the wizard misses;
    // anything else (Program_Version_Major) is another element.
    std::vector<std::size_t> seen;
    for (std::size_t at = FindFrom(text, stem, 0); at != NotFound; at = FindFrom(text, stem, at + 1)) {
        const std::size_t next = at + stem.size();
        if (next >= text.size()) break;
        if (text[next] == '>') {
            seen.push_back(at);
        } else if (IsBlank(text[next]) || text[next] == '/') {
            ReportUnseenTag(text, at, name, sink);
        }
    }
    if (seen.empty()) return WarningSink::NoOffset;

    ReportFirstValue(text, seen.front(), name, sink);
    const std::string_view first = TrimControl(
        ValueBefore(text, seen.front() + openTag.size(), text.size(), closeTag).value_or(std::string_view()));
    // A later element's value ends at its own closing tag or at the next
    // opening tag, whichever comes first: the search stays linear.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        const std::size_t end = i + 1 < seen.size() ? seen[i + 1] : text.size();
        const auto raw = ValueBefore(text, seen[i] + openTag.size(), end, closeTag);
        if (!raw) continue;
        const std::string_view value = TrimControl(*raw);
        if (value != first) {
            sink.AddMade("later-element-differs", element, seen[i], [&] {
                return "a later " + openTag + " holds " + Quoted(value, 60) + "; the wizard uses the first, " +
                       Quoted(first, 60);
            });
        }
    }
    return seen.front();
}

}  // namespace quilvern
