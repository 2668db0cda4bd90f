#include "window/link_label_visual_line.h"

#include "text/text_direction.h"
#include "window/link_label_text.h"

#include <QFont>
#include <QTextCharFormat>
#include <QTextOption>

namespace quilvern {

namespace {

// The line's text, one piece after the other, with each piece's style.
QList<QTextLayout::FormatRange> JoinPieces(const LaidOutLine& line, const std::vector<QString>& texts,
                                           VisualLine& visual, QString& text)
{
    QList<QTextLayout::FormatRange> formats;
    for (std::size_t j = 0; j < line.pieces.size(); ++j) {
        const LaidOutPiece& piece = line.pieces[j];
        // An address or a path runs in its own direction, as one whole,
        // whatever the sentence around it.
        const QString shown = piece.link >= 0 ? ToQString(Embedded(piece.text)) : texts[j];
        const auto start = static_cast<int>(text.size());
        text += shown;
        // The piece's own text, without the embedding's controls around it.
        const int controls = piece.link >= 0 ? 1 : 0;
        visual.pieces.push_back({start + controls, static_cast<int>(shown.size()) - 2 * controls});
        QTextCharFormat format;
        if (piece.style.bold) format.setFontWeight(QFont::Bold);
        if (piece.style.italic) format.setFontItalic(true);
        // Underlines are drawn with the runs (link_label_painting.cpp): a
        // glyph run's own lies below the line it belongs to.
        formats.append({start, static_cast<int>(shown.size()), format});
    }
    return formats;
}

}  // namespace

std::unique_ptr<VisualLine> LayOutVisually(const LaidOutLine& line, const std::vector<QString>& texts,
                                           const QFont& font, Qt::LayoutDirection direction, int width)
{
    auto visual = std::make_unique<VisualLine>();
    QString text;
    const QList<QTextLayout::FormatRange> formats = JoinPieces(line, texts, *visual, text);
    visual->text.setText(text);
    visual->text.setFont(font);
    visual->text.setFormats(formats);
    QTextOption option;
    option.setTextDirection(direction);
    option.setAlignment((direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    visual->text.setTextOption(option);
    visual->text.beginLayout();
    QTextLine laidOut = visual->text.createLine();
    if (laidOut.isValid()) {
        laidOut.setLineWidth(width);
        laidOut.setPosition(QPointF(0, 0));
    }
    visual->text.endLayout();
    visual->runs.reserve(visual->pieces.size());
    for (const VisualLine::PieceRange& piece : visual->pieces)
        visual->runs.push_back(visual->text.glyphRuns(piece.start, piece.length));
    return visual;
}

void PlaceLinksVisually(LaidOutLine& line, const VisualLine& visual)
{
    line.links.clear();
    for (std::size_t j = 0; j < line.pieces.size(); ++j) {
        const int link = line.pieces[j].link;
        if (link < 0) continue;
        // A piece may show in several runs (a link in the other direction
        // broken by a wrap).
        for (const QGlyphRun& run : visual.runs[j]) {
            const QRectF box = run.boundingRect();
            if (box.width() > 0) line.PlaceLink({link, box.left(), box.right()});
        }
    }
}

}  // namespace quilvern
