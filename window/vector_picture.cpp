/*
 * Draws the tick, the cross and the ticked box through PaintPicture, which maps a fixed design
 * square onto the area asked for. The widget calls it from paintEvent with an ink worked out at
 * each paint, so no colour is stored that could go stale. The window icon reaches the same
 * function through an icon engine, with fixed dark ink on white.
 */
#include "window/vector_picture.h"

#include "richtext/text_contrast.h"
#include "window/readable_colour.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <utility>

namespace quilvern {

namespace {

// The usual success green and error red of desktop themes, moved where the
// background needs it.
const QColor DoneGreen(0x26, 0xa2, 0x69);
const QColor FailedRed(0xc0, 0x1c, 0x28);

// The emblem as the desktop shows it: dark on white, on any panel.
const QColor IconInk(0x1e, 0x1e, 0x1e);

// The same drawing as resources/quilvern.svg, which the desktop uses.
void PaintTickedBox(QPainter& painter, const QColor& ink, const QColor& fill)
{
    QPen box(ink, 3.5);
    box.setJoinStyle(Qt::MiterJoin);
    painter.setPen(box);
    painter.setBrush(fill.alpha() == 0 ? QBrush(Qt::NoBrush) : QBrush(fill));
    painter.drawRect(QRectF(6, 10, 30, 30));
    QPen tick(ink, 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(tick);
    painter.setBrush(Qt::NoBrush);
    // The tick ends beyond the box's corner at (36, 10); with half its pen's width it reaches x
    // 44.5 and y 3.5, still inside the 48-unit square.
    painter.drawPolyline(QPolygonF({{12, 24}, {20, 33}, {42, 6}}));
}

void PaintMark(QPainter& painter, VectorPicture::Kind kind, const QColor& ink)
{
    painter.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    if (kind == VectorPicture::Kind::Tick) {
        painter.drawPolyline(QPolygonF({{4.5, 12.5}, {9.5, 17.5}, {19.5, 6.5}}));
    } else {
        painter.drawLine(QPointF(6.5, 6.5), QPointF(17.5, 17.5));
        painter.drawLine(QPointF(17.5, 6.5), QPointF(6.5, 17.5));
    }
}

class EmblemIconEngine : public QIconEngine {
public:
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode, QIcon::State) override
    {
        PaintPicture(*painter, VectorPicture::Kind::TickedBox, rect, IconInk, Qt::white);
    }
    // Drawn on a transparent picture: the default starts from an
    // uninitialised one, which shows through around the emblem.
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            // The block ends the painter before the image is moved from, as it must not be active
            // on the image by then.
            QPainter painter(&image);
            paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        }
        return QPixmap::fromImage(std::move(image));
    }
    // The engine holds no state, so a new one is a full copy.
    QIconEngine* clone() const override { return new EmblemIconEngine; }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        return {{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}};
    }
};

}  // namespace

VectorPicture::VectorPicture(Kind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void VectorPicture::SetKind(Kind kind)
{
    if (kind == kind_) return;
    kind_ = kind;
    update();
}

QColor VectorPicture::InkColour() const
{
    // The foreground colour stays for the ticked box; the marks replace it below.
    QColor ink = palette().color(foregroundRole());
    if (kind_ == Kind::Tick) ink = DoneGreen;
    if (kind_ == Kind::Cross) ink = FailedRed;
    return ReadableOn(ink, BackgroundBehind(this), GraphicContrast);
}

void VectorPicture::paintEvent(QPaintEvent*)
{
    if (kind_ == Kind::None) return;
    QPainter painter(this);
    PaintPicture(painter, kind_, rect(), InkColour());
}

void PaintPicture(QPainter& painter, VectorPicture::Kind kind, const QRectF& area, const QColor& ink,
                  const QColor& fill)
{
    if (kind == VectorPicture::Kind::None || area.isEmpty()) return;
    // Keeps the caller's pen, brush, hints and transform from being changed by the drawing.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double design = kind == VectorPicture::Kind::TickedBox ? 48 : 24;
    painter.translate(area.topLeft());
    painter.scale(area.width() / design, area.height() / design);
    if (kind == VectorPicture::Kind::TickedBox)
        PaintTickedBox(painter, ink, fill);
    else
        PaintMark(painter, kind, ink);
    painter.restore();
}

QIcon EmblemIcon()
{
    // The icon takes ownership of the engine.
    return QIcon(new EmblemIconEngine);
}

}  // namespace quilvern
