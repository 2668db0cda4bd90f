#pragma once
// A text that several holders keep without copying it: a string of its own
// (a composed message), or a part of a larger text that it keeps alive (a
// value inside a 16 MiB PAD file). Copies share the one text; it never
// changes.
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>

namespace quilvern {

class SharedText {
public:
    SharedText() = default;
    // Takes the string over (a copy when given an lvalue); implicit, so that
    // a message is passed where a text is asked for.
    SharedText(std::string text);
    SharedText(const char* text) : SharedText(std::string(text)) {}
    // A text that lies in memory keeper keeps alive.
    SharedText(std::shared_ptr<const void> keeper, std::string_view text);

    std::string_view View() const { return text_; }
    bool Empty() const { return text_.empty(); }
    std::size_t Size() const { return text_.size(); }

    // A part of this text, kept alive with it: part must be a view into
    // View() (as a search in it returns); anything else is copied.
    SharedText Part(std::string_view part) const;

    friend bool operator==(const SharedText& text, std::string_view other) { return text.text_ == other; }

private:
    std::shared_ptr<const void> keeper_;
    std::string_view text_;
};

// For test messages.
std::ostream& operator<<(std::ostream& stream, const SharedText& text);

}  // namespace quilvern
