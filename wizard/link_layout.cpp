#include "link_layout.h"

#include <algorithm>
#include <cmath>

namespace {

struct Part {
    std::string_view text;
    const ShownElement* element;
    double width;
};

// A run of spaces, a run without spaces (which may change style or link
// within), or a break.
struct Chunk {
    enum class Kind { Word, Spaces, LineBreak, ParagraphBreak };
    Kind kind;
    std::vector<Part> parts;
    double width = 0;
};

std::vector<Chunk> SplitIntoChunks(const std::vector<ShownElement>& elements, const MeasureText& measure)
{
    std::vector<Chunk> chunks;
    for (const ShownElement& element : elements) {
        if (element.kind != ShownElement::Kind::Text) {
            chunks.push_back({element.kind == ShownElement::Kind::LineBreak ? Chunk::Kind::LineBreak
                                                                             : Chunk::Kind::ParagraphBreak,
                              {},
                              0});
            continue;
        }
        const std::string_view text = element.text;
        std::size_t start = 0;
        while (start < text.size()) {
            const bool spaces = text[start] == ' ';
            std::size_t end = start;
            while (end < text.size() && (text[end] == ' ') == spaces) ++end;
            const std::string_view run = text.substr(start, end - start);
            const double width = std::max(0.0, measure(run, element.style));
            const Chunk::Kind kind = spaces ? Chunk::Kind::Spaces : Chunk::Kind::Word;
            // A run goes on across elements: "<b>up</b>date" is one word.
            if (chunks.empty() || chunks.back().kind != kind) chunks.push_back({kind, {}, 0});
            chunks.back().parts.push_back({run, &element, width});
            chunks.back().width += width;
            start = end;
        }
    }
    return chunks;
}

// The text is UTF-8: a line never breaks inside a character.
bool StartsCharacter(std::string_view text, std::size_t at)
{
    return at >= text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
}

std::size_t NextCharacter(std::string_view text, std::size_t at)
{
    ++at;
    while (!StartsCharacter(text, at)) ++at;
    return at;
}

std::size_t CharacterStartAtOrBefore(std::string_view text, std::size_t at)
{
    while (at > 0 && !StartsCharacter(text, at)) --at;
    return at;
}

// Where a word is cut: part index and bytes of that part before the cut.
struct Cut {
    std::size_t part = 0;
    std::size_t bytes = 0;
};

class LineFiller {
public:
    LineFiller(double width, int lineHeight, const MeasureText& measure) : width_(width), measure_(measure)
    {
        layout_.lineHeight = lineHeight;
        layout_.lines.emplace_back();
    }

    void Add(const Chunk& chunk)
    {
        switch (chunk.kind) {
        case Chunk::Kind::Spaces:
            pending_ = &chunk;
            break;
        case Chunk::Kind::Word:
            AddWord(chunk);
            break;
        case Chunk::Kind::LineBreak:
            PlaceTrailingSpaces();
            NewLine();
            break;
        case Chunk::Kind::ParagraphBreak:
            PlaceTrailingSpaces();
            NewLine();
            NewLine();
            break;
        }
    }

    LinkLayout Finish()
    {
        PlaceTrailingSpaces();
        MeasureAsDrawn(layout_.lines.back());
        return std::move(layout_);
    }

private:
    bool Fits(double width) const { return width <= width_; }

    void NewLine()
    {
        MeasureAsDrawn(layout_.lines.back());
        layout_.lines.emplace_back();
    }

    void AddWord(const Chunk& word)
    {
        const LaidOutLine& line = layout_.lines.back();
        const double spaces = pending_ ? pending_->width : 0;
        if (!line.pieces.empty() && !Fits(line.width + spaces + word.width)) {
            NewLine();  // wraps here; the spaces vanish
        } else if (line.pieces.empty() && !Fits(spaces + word.width)) {
            // Leading spaces would push the word over; drop them, not the line.
        } else if (pending_) {
            Place(pending_->parts);
        }
        pending_ = nullptr;
        if (Fits(word.width) || !layout_.lines.back().pieces.empty())
            Place(word.parts);
        else
            PlaceBrokenInside(word.parts);
    }

    // A word wider than a whole line, placed on lines of its own.
    void PlaceBrokenInside(std::vector<Part> rest)
    {
        for (;;) {
            const Cut cut = FindCut(rest);
            if (cut.part >= rest.size()) {
                Place(rest);
                return;
            }
            std::vector<Part> head(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut.part));
            Part& cutPart = rest[cut.part];
            if (cut.bytes > 0) {
                const std::string_view before = cutPart.text.substr(0, cut.bytes);
                const double width = measure_(before, cutPart.element->style);
                head.push_back({before, cutPart.element, width});
                cutPart = {cutPart.text.substr(cut.bytes), cutPart.element, std::max(0.0, cutPart.width - width)};
            }
            rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut.part));
            Place(head);
            NewLine();
        }
    }

    // The cut for the start of `parts` on an empty line: after the last "/"
    // that fits, else after the last character that fits, but after at least
    // one character. part == parts.size() when everything fits.
    Cut FindCut(const std::vector<Part>& parts) const
    {
        double used = 0;
        std::size_t index = 0;
        while (index < parts.size() && Fits(used + parts[index].width)) used += parts[index++].width;
        if (index == parts.size()) return {index, 0};
        Cut cut{index, FittingBytes(parts[index], width_ - used)};
        if (cut.part == 0 && cut.bytes == 0) cut.bytes = NextCharacter(parts[0].text, 0);
        if (cut.bytes == parts[cut.part].text.size()) return {cut.part + 1, 0};
        // The last slash before the cut, in this part or an earlier one.
        for (std::size_t i = cut.part + 1; i-- > 0;) {
            const std::string_view text = i == cut.part ? parts[i].text.substr(0, cut.bytes) : parts[i].text;
            const auto slash = text.rfind('/');
            // A slash that would stand alone on its line is no place to break.
            if (slash != std::string_view::npos && (i > 0 || slash > 0)) {
                const Cut afterSlash{i, slash + 1};
                return afterSlash.bytes == parts[i].text.size() ? Cut{i + 1, 0} : afterSlash;
            }
        }
        return cut;
    }

    // How many bytes of the part's text fit into `room`, cut at a character.
    // Searched by doubling and then halving, so that a long run costs few
    // measurements of short texts.
    std::size_t FittingBytes(const Part& part, double room) const
    {
        const auto fits = [&](std::size_t bytes) {
            return measure_(part.text.substr(0, bytes), part.element->style) <= room;
        };
        std::size_t good = 0;
        std::size_t bad = part.text.size();
        for (std::size_t step = 8; step < bad; step *= 2) {
            const std::size_t at = CharacterStartAtOrBefore(part.text, step);
            if (at <= good) continue;
            if (!fits(at)) {
                bad = at;
                break;
            }
            good = at;
        }
        while (true) {
            std::size_t middle = CharacterStartAtOrBefore(part.text, good + (bad - good) / 2);
            if (middle <= good) middle = NextCharacter(part.text, good);
            if (middle >= bad) return good;
            if (fits(middle))
                good = middle;
            else
                bad = middle;
        }
    }

    void PlaceTrailingSpaces()
    {
        if (pending_ && Fits(layout_.lines.back().width + pending_->width)) Place(pending_->parts);
        pending_ = nullptr;
    }

    void Place(const std::vector<Part>& parts)
    {
        LaidOutLine& line = layout_.lines.back();
        for (const Part& part : parts) {
            if (part.text.empty()) continue;
            const ShownElement& element = *part.element;
            if (!line.pieces.empty() && line.pieces.back().style == element.style &&
                line.pieces.back().link == element.link) {
                line.pieces.back().text += part.text;
                line.pieces.back().width += part.width;
            } else {
                line.pieces.push_back({std::string(part.text), element.style, element.link, line.width, part.width});
            }
            line.width += part.width;
        }
    }

    // Each piece is drawn whole, so it takes the width its whole text has.
    void MeasureAsDrawn(LaidOutLine& line) const
    {
        double x = 0;
        for (LaidOutPiece& piece : line.pieces) {
            piece.x = x;
            piece.width = std::max(0.0, measure_(piece.text, piece.style));
            x += piece.width;
        }
        line.width = x;
    }

    double width_;
    const MeasureText& measure_;
    LinkLayout layout_;
    const Chunk* pending_ = nullptr;  // spaces not yet placed
};

LayoutBox BoxAround(const LaidOutPiece& piece, int top, int height)
{
    const int left = static_cast<int>(std::floor(piece.x));
    const int right = static_cast<int>(std::ceil(piece.x + piece.width));
    return LayoutBox{left, top, right - left, height};
}

}  // namespace

LinkLayout LayOutElements(const std::vector<ShownElement>& elements, int width, const MeasureText& measure,
                          int lineHeight)
{
    const std::vector<Chunk> chunks = SplitIntoChunks(elements, measure);
    LineFiller filler(width, lineHeight, measure);
    for (const Chunk& chunk : chunks) filler.Add(chunk);
    return filler.Finish();
}

std::string LinkLayout::ShownText() const
{
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) text += '\n';
        for (const LaidOutPiece& piece : lines[i].pieces) text += piece.text;
    }
    return text;
}

int LinkLayout::LinkAt(int x, int y) const
{
    if (y < 0 || lineHeight <= 0) return -1;
    const auto index = static_cast<std::size_t>(y / lineHeight);
    if (index >= lines.size()) return -1;
    for (const LaidOutPiece& piece : lines[index].pieces)
        if (x >= piece.x && x < piece.x + piece.width) return piece.link;
    return -1;
}

std::optional<LayoutBox> LinkLayout::LinkBox(int number) const
{
    const std::vector<LayoutBox> boxes = LinkBoxes(number);
    if (boxes.empty()) return std::nullopt;
    return boxes.front();
}

std::vector<LayoutBox> LinkLayout::LinkBoxes(int number) const
{
    std::vector<LayoutBox> boxes;
    if (number < 0) return boxes;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const LaidOutPiece& piece : lines[i].pieces)
            if (piece.link == number) boxes.push_back(BoxAround(piece, static_cast<int>(i) * lineHeight, lineHeight));
    return boxes;
}
