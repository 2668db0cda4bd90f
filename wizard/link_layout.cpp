#include "link_layout.h"

#include <algorithm>

namespace {

struct Part {
    std::string_view text;
    const ShownElement* element;
    int width;
};

// A run of spaces, a run without spaces (which may change style or link
// within), or a break.
struct Chunk {
    enum class Kind { Word, Spaces, LineBreak, ParagraphBreak };
    Kind kind;
    std::vector<Part> parts;
    long long width = 0;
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
            const int width = std::max(0, measure(run, element.style));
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

class LineFiller {
public:
    LineFiller(int width, int lineHeight) : width_(width)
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
            layout_.lines.emplace_back();
            break;
        case Chunk::Kind::ParagraphBreak:
            PlaceTrailingSpaces();
            layout_.lines.emplace_back();
            layout_.lines.emplace_back();
            break;
        }
    }

    LinkLayout Finish()
    {
        PlaceTrailingSpaces();
        return std::move(layout_);
    }

private:
    void AddWord(const Chunk& word)
    {
        const LaidOutLine& line = layout_.lines.back();
        const long long spaces = pending_ ? pending_->width : 0;
        if (!line.pieces.empty() && line.width + spaces + word.width > width_) {
            layout_.lines.emplace_back();  // wraps here; the spaces vanish
        } else if (line.pieces.empty() && spaces + word.width > width_) {
            // Leading spaces would push the word over; drop them, not the line.
        } else if (pending_) {
            Place(*pending_);
        }
        pending_ = nullptr;
        Place(word);
    }

    void PlaceTrailingSpaces()
    {
        if (pending_ && layout_.lines.back().width + pending_->width <= width_) Place(*pending_);
        pending_ = nullptr;
    }

    void Place(const Chunk& chunk)
    {
        LaidOutLine& line = layout_.lines.back();
        for (const Part& part : chunk.parts) {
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

    long long width_;
    LinkLayout layout_;
    const Chunk* pending_ = nullptr;  // spaces not yet placed
};

}  // namespace

LinkLayout LayOutElements(const std::vector<ShownElement>& elements, int width, const MeasureText& measure,
                          int lineHeight)
{
    const std::vector<Chunk> chunks = SplitIntoChunks(elements, measure);
    LineFiller filler(width, lineHeight);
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
    if (number < 0) return std::nullopt;
    for (std::size_t i = 0; i < lines.size(); ++i)
        for (const LaidOutPiece& piece : lines[i].pieces)
            if (piece.link == number)
                return LayoutBox{piece.x, static_cast<int>(i) * lineHeight, piece.width, lineHeight};
    return std::nullopt;
}
