#pragma once
// Reading the rich label's markup into what it shows: styled text pieces and
// line breaks, with place holders replaced by their content and links
// numbered in reading order. Toolkit-free; the layout and the widget build on
// the elements this produces.
//
// Rules of the reader:
// - Every CR LF pair is deleted first, in one pass, so the lines around it
//   join with nothing between them. A lone CR or LF (also one left over from
//   "\r\r\n\n") stays in the text as an ordinary character (link texts keep
//   it): neither a line break nor a space the text may wrap at. Qt draws it
//   as nothing, so the text on both sides runs together.
// - A tag is "<", a name, ">" with nothing else inside; names are matched
//   without regard to the case of A..Z: b, i, u, link, br, p, dynamic and the
//   closing /b, /i, /u, /link. Anything else between "<" and ">" is ignored.
//   A "<" followed by another "<" before any ">", or by no ">" at all, is text.
// - A closing tag closes the innermost open b, i, u or link, whichever it is
//   (so "</b>" may end an <i>). Tags left open run to the end of their text.
// - "&lt;" and "&gt;" become "<" and ">"; nothing else is decoded.
// - Spaces stay exactly as typed.
// - Place holders (<dynamic>) are numbered from 0 in order of appearance. The
//   content given to one is read by the same rules as a text of its own: its
//   closing tags cannot close tags outside it, its open tags end with it, and
//   its own <dynamic> tags show nothing and get no number, so the numbers of
//   the text stay as they were. It takes on the styles and the link around
//   the place holder.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quilvern {

struct TextStyle {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

struct ShownElement {
    enum class Kind { Text, LineBreak, ParagraphBreak };
    Kind kind = Kind::Text;
    std::string text;  // Text only: entities decoded, spaces as typed
    TextStyle style;   // of the enclosing b, i and u tags
    int link = -1;     // innermost enclosing link, counted from 0; -1 for none
};

class LinkMarkupDocument {
public:
    LinkMarkupDocument() = default;
    explicit LinkMarkupDocument(std::string_view markup);

    // Replaces the text; place holders are numbered again from 0 and start
    // out empty.
    void SetMarkup(std::string_view markup);

    int PlaceholderCount() const { return static_cast<int>(placeholders_.size()); }

    // Shows markup in place of place holder `number`. Throws
    // std::runtime_error("TJvCustomLinkLabel.UpdateDynamicTag: Tag not found")
    // for a number the text does not hold, leaving everything as it was.
    void FillPlaceholder(int number, std::string_view markup);

    // What is shown, in reading order; adjacent text of equal style and link
    // is one element.
    const std::vector<ShownElement>& Elements() const { return elements_; }

    int LinkCount() const { return static_cast<int>(links_.size()); }
    // All text between the link's <link> and its end, tags left out, nothing
    // trimmed; empty for a number the text does not hold.
    std::string LinkText(int number) const;

    enum class TokenKind { Text, Bold, Italic, Underline, Link, Close, LineBreak, ParagraphBreak, Dynamic };
    struct Token {
        TokenKind kind = TokenKind::Text;
        std::string text;  // Text only
    };

private:
    struct LinkSpan {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    class Builder;

    void Rebuild();

    std::vector<Token> tokens_;
    std::vector<std::vector<Token>> placeholders_;
    std::vector<ShownElement> elements_;
    std::string allText_;  // every shown text in order; link spans index it
    std::vector<LinkSpan> links_;
};

// The markup read into tokens (CR LF pairs deleted, ignored tags dropped,
// entities decoded). Exposed for the document and its checks.
std::vector<LinkMarkupDocument::Token> ReadMarkupTokens(std::string_view markup);

// A text written into markup so that it shows, and reads as link text,
// exactly as it is: its angle brackets become &lt; and &gt;, so a value from
// a downloaded file cannot open or close tags (and so cannot add links), and
// an empty tag (which shows nothing) follows the "&" of its own "&lt;" or
// "&gt;" and the CR of a CR LF pair, so that the reader neither decodes nor
// deletes them.
std::string EscapeMarkup(std::string_view text);

}  // namespace quilvern
