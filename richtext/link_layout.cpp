#include "richtext/link_layout.h"

#include "richtext/line_breaks.h"
#include "text/code_points.h"
#include "text/text_routines.h"

#include <algorithm>
#include <cmath>

namespace quilvern {

namespace {

// A run without spaces puts at most this many bytes on one line: text of no
// width (controls, marks) could otherwise fill a line without end. Far more
// than a line of visible characters holds.
constexpr std::size_t LineByteLimit = std::size_t{64} * 1024;

// Texts longer than this are measured from their start in growing pieces,
// only as far as it takes to know they are wider than a line.
constexpr std::size_t FirstMeasuredBytes = 256;

struct Part {
    std::string_view text;
    const ShownElement* element;
    double width;  // exact where it fits a line; else only known to be wider
};

// A run of spaces, a run without spaces up to where a line may break
// (which may change style or link within), or a break.
struct Chunk {
    enum class Kind { Word, Spaces, LineBreak, ParagraphBreak };
    Kind kind;
    std::vector<Part> parts;
    double width = 0;
};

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

// Measures against one line's width: a text that fits gets its exact width;
// of a longer one only enough is measured to show that it does not fit (a
// text is never narrower than its start), so a 16 MiB run costs a few
// measurements of short texts.
class LineMeasure {
public:
    LineMeasure(double width, const MeasureText& measure) : width_(width), measure_(measure) {}

    double Exact(std::string_view text, TextStyle style) const { return std::max(0.0, measure_(text, style)); }

    double Bounded(std::string_view text, TextStyle style) const
    {
        std::size_t bytes = std::min(text.size(), FirstMeasuredBytes);
        std::size_t measured = 0;
        for (;;) {
            if (bytes < text.size()) {
                bytes = CharacterStartAtOrBefore(text, bytes);
                if (bytes <= measured) bytes = NextCharacter(text, measured);
            }
            const double width = Exact(text.substr(0, bytes), style);
            if (bytes >= text.size() || width > width_) return width;
            if (bytes >= LineByteLimit) return TooWide();
            measured = bytes;
            bytes = std::min(text.size(), bytes * 2);
        }
    }

    bool Fits(double width) const { return width <= width_; }
    double LineWidth() const { return width_; }

private:
    double TooWide() const { return width_ + 1; }

    double width_;
    const MeasureText& measure_;
};

// Gives the parts from `from` on their widths, as far as the parts together
// fit a line; the others keep 0: the run is too wide already, and a cut
// measures what it keeps. Returns the run's width, or more than a line.
double MeasureRun(std::vector<Part>& parts, std::size_t from, const LineMeasure& measure)
{
    double used = 0;
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i >= from)
            parts[i].width = measure.Fits(used) && bytes < LineByteLimit
                                 ? measure.Bounded(parts[i].text, parts[i].element->style)
                                 : 0;
        used += parts[i].width;
        bytes += parts[i].text.size();
    }
    return bytes > LineByteLimit ? std::max(used, measure.LineWidth() + 1) : used;
}

// Reads the elements into chunks one at a time, so that the layout reads no
// further than the lines it lays out.
class ChunkReader {
public:
    ChunkReader(const std::vector<ShownElement>& elements, const LineMeasure& measure)
        : elements_(elements), measure_(measure)
    {
    }

    // The next chunk, or false at the end.
    bool Next(Chunk& chunk)
    {
        chunk.parts.clear();
        chunk.width = 0;
        SkipEmpty();
        if (element_ >= elements_.size()) return false;
        const ShownElement& first = elements_[element_];
        if (first.kind != ShownElement::Kind::Text) {
            chunk.kind =
                first.kind == ShownElement::Kind::LineBreak ? Chunk::Kind::LineBreak : Chunk::Kind::ParagraphBreak;
            ++element_;
            return true;
        }
        const bool spaces = first.text[offset_] == ' ';
        chunk.kind = spaces ? Chunk::Kind::Spaces : Chunk::Kind::Word;
        // A run goes on across elements: "<b>up</b>date" is one word.
        while (true) {
            SkipEmpty();
            if (element_ >= elements_.size()) break;
            const ShownElement& element = elements_[element_];
            if (element.kind != ShownElement::Kind::Text || (element.text[offset_] == ' ') != spaces) break;
            const std::string_view text = element.text;
            std::size_t end = offset_;
            if (spaces) {
                end = text.find_first_not_of(' ', offset_);
                if (end == std::string_view::npos) end = text.size();
            } else {
                end = WordEnd(text, chunk.parts.empty());
                if (end == offset_) break;  // a line may break where the element starts
            }
            chunk.parts.push_back({text.substr(offset_, end - offset_), &element, 0});
            offset_ = end;
            if (end < text.size()) break;
        }
        chunk.width = MeasureRun(chunk.parts, 0, measure_);
        return true;
    }

private:
    // Where the word going on at offset_ ends in the text: at the next space,
    // or where a line may break between two characters (a chunk's first
    // character always stays in it).
    std::size_t WordEnd(std::string_view text, bool chunkStarts)
    {
        // The next space is looked for once, not again for each ideograph.
        if (spaceElement_ != element_ || spaceAt_ < offset_) {
            spaceAt_ = NextByte(text, offset_, ' ');
            spaceElement_ = element_;
        }
        std::size_t at = offset_;
        if (chunkStarts) {
            if (at >= spaceAt_) return at;
            previous_ = CodePointAt(text, at);
        }
        while (at < spaceAt_) {
            if (previous_ < 0x80) {
                // Runs of ASCII hold no break: passed over eight bytes at a
                // time, since a 16 MiB address is one word.
                const std::size_t run = AsciiRunLength(text.substr(at, spaceAt_ - at));
                if (run > 0) {
                    at += run;
                    previous_ = static_cast<unsigned char>(text[at - 1]);
                    continue;
                }
            }
            std::size_t next = at;
            const char32_t c = CodePointAt(text, next);
            if (LineMayBreakBetween(previous_, c)) return at;
            previous_ = c;
            at = next;
        }
        return at;
    }

    // Past the end of a text element and past empty ones.
    void SkipEmpty()
    {
        while (element_ < elements_.size() && elements_[element_].kind == ShownElement::Kind::Text &&
               offset_ >= elements_[element_].text.size()) {
            ++element_;
            offset_ = 0;
        }
    }

    const std::vector<ShownElement>& elements_;
    const LineMeasure& measure_;
    std::size_t element_ = 0;
    std::size_t offset_ = 0;
    char32_t previous_ = 0;  // the last character read of the word
    std::size_t spaceElement_ = static_cast<std::size_t>(-1);
    std::size_t spaceAt_ = 0;  // the next space in that element, or its end
};

// Where a word is cut: part index and bytes of that part before the cut.
struct Cut {
    std::size_t part = 0;
    std::size_t bytes = 0;
};

class LineFiller {
public:
    LineFiller(const LineMeasure& measure, int lineHeight, std::size_t maxLines)
        : measure_(measure), maxLines_(std::max<std::size_t>(1, maxLines))
    {
        layout_.lineHeight = lineHeight;
        layout_.lines.emplace_back();
    }

    // True once the lines asked for are laid out: nothing more is added.
    bool Full() const { return full_; }

    void Add(const Chunk& chunk)
    {
        if (full_) return;
        switch (chunk.kind) {
        case Chunk::Kind::Spaces:
            pending_ = chunk;
            hasPending_ = true;
            break;
        case Chunk::Kind::Word: AddWord(chunk); break;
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
        if (!full_) {
            PlaceTrailingSpaces();
            MeasureAsDrawn(layout_.lines.back());
        }
        return std::move(layout_);
    }

private:
    bool Fits(double width) const { return measure_.Fits(width); }

    void NewLine()
    {
        if (full_) return;
        MeasureAsDrawn(layout_.lines.back());
        if (layout_.lines.size() >= maxLines_) {
            full_ = true;
            return;
        }
        layout_.lines.emplace_back();
    }

    void AddWord(const Chunk& word)
    {
        const LaidOutLine& line = layout_.lines.back();
        const double spaces = hasPending_ ? pending_.width : 0;
        if (!line.pieces.empty() && !Fits(line.width + spaces + word.width)) {
            NewLine();  // wraps here; the spaces vanish
        } else if (line.pieces.empty() && !Fits(spaces + word.width)) {
            // Leading spaces would push the word over; drop them, not the line.
        } else if (hasPending_) {
            Place(pending_.parts);
        }
        hasPending_ = false;
        if (full_) return;
        if (Fits(word.width) || !layout_.lines.back().pieces.empty())
            Place(word.parts);
        else
            PlaceBrokenInside(word.parts);
    }

    // A word wider than a whole line, placed on lines of its own.
    void PlaceBrokenInside(std::vector<Part> rest)
    {
        while (!full_) {
            const Cut cut = FindCut(rest);
            if (cut.part >= rest.size()) {
                Place(rest);
                return;
            }
            std::vector<Part> head(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut.part));
            Part& cutPart = rest[cut.part];
            if (cut.bytes > 0) {
                const std::string_view before = cutPart.text.substr(0, cut.bytes);
                head.push_back({before, cutPart.element, measure_.Exact(before, cutPart.element->style)});
                const std::string_view after = cutPart.text.substr(cut.bytes);
                cutPart = {after, cutPart.element, measure_.Bounded(after, cutPart.element->style)};
            }
            rest.erase(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(cut.part));
            // What follows the cut had no width of its own while the word
            // was too wide; on the next line it may fit.
            MeasureRun(rest, cut.bytes > 0 ? 1 : 0, measure_);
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
        std::size_t bytes = 0;
        while (index < parts.size() && Fits(used + parts[index].width) &&
               bytes + parts[index].text.size() <= LineByteLimit) {
            bytes += parts[index].text.size();
            used += parts[index++].width;
        }
        if (index == parts.size()) return {index, 0};
        Cut cut{index, FittingBytes(parts[index], measure_.LineWidth() - used, LineByteLimit - bytes)};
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

    // How many bytes of the part's text fit into `room` (and at most
    // `maxBytes`), cut at a character. Searched by doubling and then
    // halving, so that a long run costs few measurements of short texts.
    std::size_t FittingBytes(const Part& part, double room, std::size_t maxBytes) const
    {
        const auto fits = [&](std::size_t bytes) {
            return measure_.Exact(part.text.substr(0, bytes), part.element->style) <= room;
        };
        std::size_t good = 0;
        // The whole part is known not to fit; at the byte limit it may.
        const bool limited = part.text.size() > maxBytes;
        std::size_t bad = limited ? CharacterStartAtOrBefore(part.text, maxBytes) : part.text.size();
        bool badFits = limited;
        for (std::size_t step = 8; step < bad; step *= 2) {
            const std::size_t at = CharacterStartAtOrBefore(part.text, step);
            if (at <= good) continue;
            if (!fits(at)) {
                bad = at;
                badFits = false;
                break;
            }
            good = at;
        }
        if (badFits && fits(bad)) return bad;  // only the byte limit stops it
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
        if (hasPending_ && Fits(layout_.lines.back().width + pending_.width)) Place(pending_.parts);
        hasPending_ = false;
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

    // Each piece is drawn whole, so it takes the width its whole text has;
    // its link is drawn where it is.
    void MeasureAsDrawn(LaidOutLine& line) const
    {
        double x = 0;
        line.links.clear();
        for (LaidOutPiece& piece : line.pieces) {
            piece.x = x;
            piece.width = measure_.Exact(piece.text, piece.style);
            x += piece.width;
            if (piece.link >= 0) line.links.push_back({piece.link, piece.x, x});
        }
        line.width = x;
    }

    const LineMeasure& measure_;
    std::size_t maxLines_;
    LinkLayout layout_;
    Chunk pending_{Chunk::Kind::Spaces, {}, 0};  // spaces not yet placed
    bool hasPending_ = false;
    bool full_ = false;
};

LayoutBox BoxAround(const PlacedLink& place, int top, int height)
{
    const int left = static_cast<int>(std::floor(place.left));
    const int right = static_cast<int>(std::ceil(place.right));
    return LayoutBox{left, top, right - left, height};
}

}  // namespace

LinkLayout LayOutElements(const std::vector<ShownElement>& elements, int width, const MeasureText& measure,
                          int lineHeight, std::size_t maxLines)
{
    const LineMeasure lineMeasure(width, measure);
    ChunkReader reader(elements, lineMeasure);
    LineFiller filler(lineMeasure, lineHeight, maxLines);
    Chunk chunk{Chunk::Kind::Word, {}, 0};
    while (!filler.Full() && reader.Next(chunk)) filler.Add(chunk);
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
    for (const PlacedLink& place : lines[index].links)
        if (x >= place.left && x < place.right) return place.link;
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
        for (const PlacedLink& place : lines[i].links)
            if (place.link == number) boxes.push_back(BoxAround(place, static_cast<int>(i) * lineHeight, lineHeight));
    return boxes;
}

void LaidOutLine::PlaceLink(const PlacedLink& place)
{
    PlacedLink* last = links.empty() ? nullptr : &links.back();
    if (last && last->link == place.link &&
        (std::abs(last->right - place.left) < 0.5 || std::abs(place.right - last->left) < 0.5)) {
        last->left = std::min(last->left, place.left);
        last->right = std::max(last->right, place.right);
    } else {
        links.push_back(place);
    }
}

}  // namespace quilvern
