#pragma once
// The window's pictures, drawn as vectors at the screen's pixel density, so
// they are sharp at every scale, and in colours taken from the palette: the
// emblem (a ticked box), and the step marks (a tick for a step done, a
// cross for one that failed).
#include <QIcon>
#include <QWidget>

class QPainter;

namespace quilvern {

class VectorPicture : public QWidget {
    Q_OBJECT
public:
    enum class Kind { None, Tick, Cross, TickedBox };

    explicit VectorPicture(Kind kind, QWidget* parent = nullptr);

    void SetKind(Kind kind);
    Kind PictureKind() const { return kind_; }
    // The colour it is drawn in, chosen against the background behind it.
    QColor InkColour() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
};

// Draws a picture into `area` (its design is on a square of 24 or 48 units,
// scaled to the area): the ticked box in `ink` over `fill` (transparent:
// none), the tick and the cross in `ink`.
void PaintPicture(QPainter& painter, VectorPicture::Kind kind, const QRectF& area, const QColor& ink,
                  const QColor& fill = Qt::transparent);

// The emblem as the window's icon, drawn at whatever size is asked for.
QIcon EmblemIcon();

}  // namespace quilvern
