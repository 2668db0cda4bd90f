/*
 * Holds a text as a view plus a shared keeper of the memory behind it, so copying the object
 * shares the characters and a part shares the keeper of the text it was cut from.
 */
#include "text/shared_text.h"

#include <functional>
#include <ostream>
#include <utility>

namespace quilvern {

SharedText::SharedText(std::string text)
{
    if (text.empty()) return;
    auto kept = std::make_shared<const std::string>(std::move(text));
    // The view is taken after the move: a short string's characters can lie inside the string
    // object itself, so a view of the parameter would dangle.
    text_ = *kept;
    keeper_ = std::move(kept);
}

SharedText::SharedText(std::shared_ptr<const void> keeper, std::string_view text)
    : keeper_(std::move(keeper)), text_(text)
{
}

SharedText SharedText::Part(std::string_view part) const
{
    if (part.empty()) return {};
    // Compared as addresses of one buffer, which std::less orders for any pointers.
    const std::less<const char*> before;
    const char* const begin = text_.data();
    const char* const end = begin + text_.size();
    const bool inside = !before(part.data(), begin) && !before(end, part.data() + part.size());
    if (!inside) return SharedText(std::string(part));
    return {keeper_, part};
}

std::ostream& operator<<(std::ostream& stream, const SharedText& text)
{
    return stream << text.View();
}

}  // namespace quilvern
