/*
 * Turns byte offsets into lines, caps repeated findings and sorts the result. Each finding is
 * counted before it is kept or dropped, so Finish, called after the last Add, can tell how many
 * were left out.
 */
#include "padcheck/warning.h"

#include <algorithm>
#include <cstdint>

namespace quilvern {

std::size_t WarningSink::LineAt(std::size_t offset)
{
    offset = std::min(offset, text_.size());
    if (offset < countedTo_) {
        countedTo_ = 0;
        line_ = 1;
    }
    line_ += static_cast<std::size_t>(std::count(text_.begin() + static_cast<std::ptrdiff_t>(countedTo_),
                                                 text_.begin() + static_cast<std::ptrdiff_t>(offset), '\n'));
    countedTo_ = offset;
    return line_;
}

bool WarningSink::Count(const std::string& kind, const std::string& element)
{
    return ++seen_[{kind, element}] <= KeptPerKind;
}

void WarningSink::Keep(std::string kind, std::string element, std::size_t offset, std::string message)
{
    // NoOffset is tested first, since LineAt would clamp it to the end of the text and answer with
    // the last line.
    const std::size_t line = offset == NoOffset ? 0 : LineAt(offset);
    kept_.push_back({std::move(kind), line, std::move(element), std::move(message)});
}

void WarningSink::Add(std::string kind, std::string element, std::size_t offset, std::string message)
{
    if (Count(kind, element)) Keep(std::move(kind), std::move(element), offset, std::move(message));
}

Warnings WarningSink::Finish()
{
    for (const auto& [key, count] : seen_) {
        // Thirteen findings leave ten kept and one line for 3 more.
        if (count <= KeptPerKind) continue;
        kept_.push_back({key.first, 0, key.second,
                         std::to_string(count - KeptPerKind) + " more warnings of this kind for this element"});
    }
    seen_.clear();
    // In the order of the file; findings about the file as a whole last.
    std::stable_sort(kept_.begin(), kept_.end(), [](const Warning& x, const Warning& y) {
        return (x.Line == 0 ? SIZE_MAX : x.Line) < (y.Line == 0 ? SIZE_MAX : y.Line);
    });
    return std::move(kept_);
}

}  // namespace quilvern
