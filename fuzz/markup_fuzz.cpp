// Markup reader and line layout of the rich link label.
// Input: one byte width, one byte choosing the measurer, then the text and
// the place holders' contents separated by NUL bytes.
// Checked:
// - every place holder the text holds can be filled; the numbers just outside
//   fail with exactly the not-found error, and nothing else is thrown;
// - a line wider than the width is a single run without spaces; pieces of a
//   line touch and add up to its width;
// - the layout drops nothing but spaces;
// - laying out only the first lines gives exactly those lines of the whole;
// - link numbers of pieces exist, and each link's text holds its pieces' text
//   in order;
// - the text converted for display reads into the same structure (the label
//   lays out the converted text and takes link texts from the original);
// - the text cut for display is the display text with lines dropped from the
//   end and each line cut to a prefix of itself, and valid UTF-8.
#include "richtext/display_bound.h"
#include "richtext/link_layout.h"
#include "richtext/link_markup.h"
#include "text/display_text.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace quilvern;

namespace {

void Check(bool condition)
{
    if (!condition) __builtin_trap();
}

void ExpectNotFound(LinkMarkupDocument& document, int number)
{
    try {
        document.FillPlaceholder(number, "x");
    } catch (const std::runtime_error& error) {
        Check(std::strcmp(error.what(), "TJvCustomLinkLabel.UpdateDynamicTag: Tag not found") == 0);
        return;
    }
    Check(false);
}

std::string WithoutSpaces(std::string_view text)
{
    std::string out;
    for (const char c : text)
        if (c != ' ') out += c;
    return out;
}

void CheckLayout(const LinkMarkupDocument& document, const LinkLayout& layout, int width)
{
    Check(!layout.lines.empty());
    std::string laidOut;
    for (const LaidOutLine& line : layout.lines) {
        int x = 0;
        std::string text;
        for (const LaidOutPiece& piece : line.pieces) {
            Check(!piece.text.empty());
            Check(piece.x == x);
            Check(piece.link >= -1 && piece.link < document.LinkCount());
            x += piece.width;
            text += piece.text;
        }
        Check(x == line.width);
        if (line.width > width) Check(text.find(' ') == std::string::npos);
        laidOut += text;
    }
    std::string shown;
    for (const ShownElement& element : document.Elements()) shown += element.text;
    Check(WithoutSpaces(laidOut) == WithoutSpaces(shown));
}

void CheckLinkTexts(const LinkMarkupDocument& document)
{
    std::vector<std::size_t> found(static_cast<std::size_t>(document.LinkCount()), 0);
    std::vector<std::string> texts;
    for (int n = 0; n < document.LinkCount(); ++n) texts.push_back(document.LinkText(n));
    for (const ShownElement& element : document.Elements()) {
        if (element.link < 0) continue;
        const auto n = static_cast<std::size_t>(element.link);
        Check(n < texts.size());
        const std::size_t at = texts[n].find(element.text, found[n]);
        Check(at != std::string::npos);
        found[n] = at + element.text.size();
    }
}

void CheckSameStructure(const LinkMarkupDocument& a, const LinkMarkupDocument& b)
{
    Check(a.PlaceholderCount() == b.PlaceholderCount());
    Check(a.LinkCount() == b.LinkCount());
    Check(a.Elements().size() == b.Elements().size());
    for (std::size_t i = 0; i < a.Elements().size(); ++i) {
        const ShownElement& x = a.Elements()[i];
        const ShownElement& y = b.Elements()[i];
        Check(x.kind == y.kind && x.style == y.style && x.link == y.link);
    }
}

// Laying out only the first lines gives exactly those lines of the whole.
void CheckFirstLines(const LinkMarkupDocument& document, const LinkLayout& whole, int width, const MeasureText& measure,
                     std::size_t lines)
{
    const LinkLayout first = LayOutElements(document.Elements(), width, measure, whole.lineHeight, lines);
    Check(first.lines.size() == std::min(lines, whole.lines.size()));
    for (std::size_t i = 0; i < first.lines.size(); ++i) {
        const LaidOutLine& a = first.lines[i];
        const LaidOutLine& b = whole.lines[i];
        Check(a.width == b.width && a.pieces.size() == b.pieces.size());
        for (std::size_t j = 0; j < a.pieces.size(); ++j)
            Check(a.pieces[j].text == b.pieces[j].text && a.pieces[j].x == b.pieces[j].x &&
                  a.pieces[j].link == b.pieces[j].link && a.pieces[j].style == b.pieces[j].style);
    }
}

std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

void CheckDisplayBound(std::string_view bytes, std::size_t lines, std::size_t perLine)
{
    const std::string whole = DisplayUtf8(bytes);
    Check(DisplayUtf8Within(bytes, {}) == whole);
    const std::string cut = DisplayUtf8Within(bytes, {lines, perLine});
    Check(IsValidUtf8(cut));
    if (lines == 0) {
        Check(cut.empty());
        return;
    }
    const auto wholeLines = Lines(whole);
    const auto cutLines = Lines(cut);
    Check(cutLines.size() == std::min(lines, wholeLines.size()));
    for (std::size_t i = 0; i < cutLines.size(); ++i) {
        Check(wholeLines[i].starts_with(cutLines[i]));
        Check(cutLines[i].size() == wholeLines[i].size() || cutLines[i].size() >= perLine);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const int width = data[0] % 64;
    const unsigned measurer = data[1];
    std::vector<std::string_view> parts;
    {
        const std::string_view rest(reinterpret_cast<const char*>(data + 2), size - 2);
        std::size_t start = 0;
        while (true) {
            const std::size_t end = rest.find('\0', start);
            parts.push_back(rest.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
            if (end == std::string_view::npos) break;
            start = end + 1;
        }
    }

    LinkMarkupDocument document(parts[0]);
    LinkMarkupDocument display(DisplayUtf8(parts[0]));
    CheckSameStructure(document, display);
    CheckDisplayBound(parts[0], measurer % 5, static_cast<std::size_t>(width));
    const int count = document.PlaceholderCount();
    for (int n = 0; n < count; ++n) {
        const std::string_view content =
            parts.size() > 1 ? parts[1 + static_cast<std::size_t>(n) % (parts.size() - 1)] : std::string_view();
        document.FillPlaceholder(n, content);
        display.FillPlaceholder(n, DisplayUtf8(content));
    }
    CheckSameStructure(document, display);
    ExpectNotFound(document, count);
    ExpectNotFound(document, -1);
    Check(document.PlaceholderCount() == count);

    // Widths from nothing to wide, changing with style; zero-width bytes too.
    const MeasureText measure = [measurer](std::string_view text, TextStyle style) {
        int total = 0;
        for (const char c : text)
            total += (static_cast<unsigned char>(c) + measurer) % 4 + (style.bold ? 1 : 0) + (style.italic ? 1 : 0);
        return total;
    };
    const LinkLayout layout = LayOutElements(document.Elements(), width, measure, 1 + measurer % 16);
    CheckLayout(document, layout, width);
    CheckFirstLines(document, layout, width, measure, 1 + (measurer >> 4) % 8);
    CheckLinkTexts(document);
    for (int n = 0; n < document.LinkCount(); ++n) {
        if (const auto box = layout.LinkBox(n)) Check(layout.LinkAt(box->x, box->y) == n || box->width == 0);
    }
    return 0;
}
