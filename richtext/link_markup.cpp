/*
 * Turns link markup into the text elements and breaks that a layout puts on lines, and records
 * which stretch of text belongs to which link. ReadMarkupTokens cuts markup into flat tokens;
 * Builder::Walk replays them into elements_, allText_ and links_. The tokens of the main text and
 * of each place holder are kept, so filling one place holder reads only its own markup anew and
 * then replays everything. Link numbers and offsets therefore hold only until the next SetMarkup
 * or FillPlaceholder. EscapeMarkup works the other way, writing plain text so that the reader
 * gives back the same characters.
 */
#include "richtext/link_markup.h"

#include "text/text_routines.h"

#include <algorithm>
#include <array>
#include <optional>
#include <stdexcept>

namespace quilvern {

namespace {

using Token = LinkMarkupDocument::Token;
using TokenKind = LinkMarkupDocument::TokenKind;

// One pass, like a replace-all: a pair formed only by the deletion stays.
std::string WithoutCrLfPairs(std::string_view markup)
{
    std::string out;
    out.reserve(markup.size());
    std::size_t from = 0;
    for (std::size_t cr = markup.find('\r'); cr != std::string_view::npos; cr = markup.find('\r', cr + 1)) {
        if (cr + 1 >= markup.size() || markup[cr + 1] != '\n') continue;
        out.append(markup.substr(from, cr - from));
        from = cr + 2;
        // The loop adds one, so the search goes on at `from`. In "\r\r\n\n" the middle pair is
        // dropped and the outer two bytes are copied, leaving "\r\n" in the result.
        cr = from - 1;
    }
    out.append(markup.substr(from));
    return out;
}

// lowerName must already be in lower case, since only `name` is folded. The whole name has to
// match: "B" is a tag, "b " with a space is not.
bool NameIs(std::string_view name, std::string_view lowerName)
{
    if (name.size() != lowerName.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (LowerCaseAscii(name[i]) != lowerName[i]) return false;
    return true;
}

std::optional<TokenKind> TagKind(std::string_view name)
{
    // All closing tags share one kind and lose their name, so a closing tag ends whatever was
    // opened last: in "<b>x</i>y" the y is plain.
    static constexpr struct {
        std::string_view name;
        TokenKind kind;
    } tags[] = {
        {"b", TokenKind::Bold},          {"i", TokenKind::Italic},     {"u", TokenKind::Underline},
        {"link", TokenKind::Link},       {"br", TokenKind::LineBreak}, {"p", TokenKind::ParagraphBreak},
        {"dynamic", TokenKind::Dynamic}, {"/b", TokenKind::Close},     {"/i", TokenKind::Close},
        {"/u", TokenKind::Close},        {"/link", TokenKind::Close},
    };
    for (const auto& tag : tags)
        if (NameIs(name, tag.name)) return tag.kind;
    return std::nullopt;
}

}  // namespace

std::vector<Token> ReadMarkupTokens(std::string_view markup)
{
    const std::string text = WithoutCrLfPairs(markup);
    std::vector<Token> tokens;
    std::string pending;
    auto flush = [&] {
        if (pending.empty()) return;
        tokens.push_back({TokenKind::Text, std::move(pending)});
        // A moved-from string has no promised content; clearing it makes the next token start
        // empty.
        pending.clear();
    };

    // Kept from one "<" to the next so that many "<" before one ">" stay linear.
    std::size_t nextClose = 0;
    std::size_t nextOpen = 0;
    std::size_t nextLess = 0;
    std::size_t nextAmpersand = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '<') {
            if (nextClose != std::string::npos && nextClose <= i) nextClose = text.find('>', i + 1);
            if (nextOpen <= i) nextOpen = text.find('<', i + 1);
            // A "<" with no ">" after it, or with another "<" before that ">", is plain text.
            // "a<b<i>c" gives the text "a<b", then an italic tag, then "c".
            if (nextClose == std::string::npos || nextOpen < nextClose) {
                pending += c;
                ++i;
                continue;
            }
            if (const auto kind = TagKind(std::string_view(text).substr(i + 1, nextClose - i - 1))) {
                flush();
                tokens.push_back({*kind, {}});
            }
            // An unknown tag is skipped without a flush, so the text around it stays one token:
            // "a<x>b" reads as "ab". EscapeMarkup relies on this for its empty tag.
            i = nextClose + 1;
        } else if (c == '&' && text.compare(i, 4, "&lt;") == 0) {
            // Decoded characters go straight to the pending text and are not looked at again, so
            // "&lt;b&gt;" shows as "<b>" and opens nothing.
            pending += '<';
            i += 4;
        } else if (c == '&' && text.compare(i, 4, "&gt;") == 0) {
            pending += '>';
            i += 4;
        } else {
            // Plain text up to the next "<" or "&", in one piece.
            if (nextLess != std::string::npos && nextLess <= i) nextLess = text.find('<', i + 1);
            if (nextAmpersand != std::string::npos && nextAmpersand <= i) nextAmpersand = text.find('&', i + 1);
            // Both positions now lie after i, so at least one byte is taken. That is what moves
            // the loop past an "&" that starts neither entity.
            const std::size_t end = std::min({nextLess, nextAmpersand, text.size()});
            pending.append(text, i, end - i);
            i = end;
        }
    }
    flush();
    return tokens;
}

// Walks the tokens of the text and of each place holder's content, keeping the
// stack of open tags, and emits merged elements and link spans.
class LinkMarkupDocument::Builder {
public:
    explicit Builder(LinkMarkupDocument& document) : document_(document) {}

    // Called once for the main text and again, one level down, for each place holder's content.
    // Whatever a walk opens it also closes, which gives every link span an end.
    void Walk(const std::vector<Token>& tokens, bool isContent)
    {
        // Tags below this mark were opened outside and cannot be closed from here. In
        // "<b><dynamic></b>x" filled with "</b><i>y", the content's "</b>" is ignored, y is bold
        // and italic, and x is plain.
        const std::size_t base = open_.size();
        int placeholder = 0;
        for (const Token& token : tokens) {
            switch (token.kind) {
            case TokenKind::Text: AddText(token.text); break;
            case TokenKind::Bold:
            case TokenKind::Italic:
            case TokenKind::Underline: Open(token.kind, -1); break;
            case TokenKind::Link:
                // The number is the index the span gets in the next statement, so it must be taken
                // before the push. Links count in the order they open, place holder content
                // included: a link filled into an earlier place holder raises the numbers of the
                // later ones.
                Open(TokenKind::Link, static_cast<int>(document_.links_.size()));
                document_.links_.push_back({document_.allText_.size(), std::string::npos});
                break;
            case TokenKind::Close:
                if (open_.size() > base) CloseInnermost();
                break;
            case TokenKind::LineBreak:
            case TokenKind::ParagraphBreak: {
                // A break adds nothing to allText_, so the text of "<link>a<br>b</link>" is "ab".
                ShownElement element;
                element.kind = token.kind == TokenKind::LineBreak ? ShownElement::Kind::LineBreak
                                                                  : ShownElement::Kind::ParagraphBreak;
                document_.elements_.push_back(std::move(element));
                break;
            }
            case TokenKind::Dynamic:
                // A place holder inside content is ignored, which keeps the recursion to one
                // level. The index stays in range because SetMarkup sizes placeholders_ by the
                // same tokens.
                if (!isContent) Walk(document_.placeholders_[placeholder++], true);
                break;
            }
        }
        while (open_.size() > base) CloseInnermost();
    }

private:
    struct OpenTag {
        TokenKind kind;
        int link;
    };

    void Open(TokenKind kind, int link)
    {
        open_.push_back({kind, link});
        Count(kind) += 1;
        if (link >= 0) openLinks_.push_back(link);
    }

    void CloseInnermost()
    {
        const OpenTag tag = open_.back();
        open_.pop_back();
        Count(tag.kind) -= 1;
        if (tag.link >= 0) {
            openLinks_.pop_back();
            document_.links_[static_cast<std::size_t>(tag.link)].end = document_.allText_.size();
        }
    }

    // Depths rather than flags, so that nested tags of one kind work: in "<b>a<b>b</b>c</b>" the
    // count falls from 2 to 1 before c, which stays bold.
    int& Count(TokenKind kind)
    {
        switch (kind) {
        case TokenKind::Bold: return bold_;
        case TokenKind::Italic: return italic_;
        case TokenKind::Underline: return underline_;
        default: return linkDepth_;
        }
    }

    void AddText(const std::string& text)
    {
        document_.allText_ += text;
        const TextStyle style{bold_ > 0, italic_ > 0, underline_ > 0};
        // Text in nested links belongs to the innermost, but the outer span still covers it. In
        // "<link>a<link>b</link>c</link>" b is an element of link 1, while LinkText(0) is "abc".
        const int link = openLinks_.empty() ? -1 : openLinks_.back();
        auto& elements = document_.elements_;
        // Equal neighbours merge even across tags or a place holder's edge: "<b>a</b><b>b</b>" is
        // one element. Two adjacent links stay apart because their numbers differ.
        if (!elements.empty() && elements.back().kind == ShownElement::Kind::Text && elements.back().style == style &&
            elements.back().link == link) {
            elements.back().text += text;
            return;
        }
        ShownElement element;
        element.text = text;
        element.style = style;
        element.link = link;
        elements.push_back(std::move(element));
    }

    LinkMarkupDocument& document_;
    std::vector<OpenTag> open_;
    std::vector<int> openLinks_;  // numbers of the open links, innermost last
    int bold_ = 0;
    int italic_ = 0;
    int underline_ = 0;
    int linkDepth_ = 0;
};

LinkMarkupDocument::LinkMarkupDocument(std::string_view markup)
{
    SetMarkup(markup);
}

void LinkMarkupDocument::SetMarkup(std::string_view markup)
{
    tokens_ = ReadMarkupTokens(markup);
    std::size_t count = 0;
    for (const Token& token : tokens_)
        if (token.kind == TokenKind::Dynamic) ++count;
    // New markup starts with every place holder empty; earlier fillings are dropped.
    placeholders_.assign(count, {});
    Rebuild();
}

// Replaces the place holder's earlier content. The argument is read as markup, so plain text has
// to go through EscapeMarkup first.
void LinkMarkupDocument::FillPlaceholder(int number, std::string_view markup)
{
    if (number < 0 || number >= PlaceholderCount())
        throw std::runtime_error("TJvCustomLinkLabel.UpdateDynamicTag: Tag not found");
    placeholders_[static_cast<std::size_t>(number)] = ReadMarkupTokens(markup);
    Rebuild();
}

std::string LinkMarkupDocument::LinkText(int number) const
{
    if (number < 0 || number >= LinkCount()) return {};
    const LinkSpan& span = links_[static_cast<std::size_t>(number)];
    return allText_.substr(span.begin, span.end - span.begin);
}

void LinkMarkupDocument::Rebuild()
{
    // All three must be empty before the walk, which takes link numbers and span offsets from
    // their current sizes.
    elements_.clear();
    allText_.clear();
    links_.clear();
    Builder(*this).Walk(tokens_, false);
}

// Escape a value whole: the checks for what follows "&" and "\r" see only this text, so pieces
// escaped apart could form an entity or a CR LF pair once joined.
std::string EscapeMarkup(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // The next place of each special character is searched for once (with
    // memchr) and kept until it is passed: a 16 MiB address takes about as
    // long as a copy of it.
    static constexpr std::array<char, 4> special = {'<', '>', '&', '\r'};
    auto nextOf = [text](char c, std::size_t from) { return NextByte(text, from, c); };
    std::array<std::size_t, special.size()> next{};
    for (std::size_t k = 0; k < special.size(); ++k) next[k] = nextOf(special[k], 0);
    for (std::size_t from = 0; from < text.size();) {
        for (std::size_t k = 0; k < special.size(); ++k)
            if (next[k] < from) next[k] = nextOf(special[k], from);
        const std::size_t end = *std::min_element(next.begin(), next.end());
        escaped.append(text.substr(from, end - from));
        if (end == text.size()) break;
        // end + 1 is at most text.size(), where substr gives an empty view, so a special character
        // at the very end needs no case of its own.
        const std::string_view rest = text.substr(end + 1, 3);
        switch (text[end]) {
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        // The reader would decode the "&lt;" or "&gt;" of a file name or an
        // address, and delete its CR LF pairs; an empty tag between shows
        // nothing and keeps them.
        case '&': escaped += rest == "lt;" || rest == "gt;" ? "&<>" : "&"; break;
        default: escaped += rest.starts_with('\n') ? "\r<>" : "\r"; break;
        }
        from = end + 1;
    }
    return escaped;
}

}  // namespace quilvern
