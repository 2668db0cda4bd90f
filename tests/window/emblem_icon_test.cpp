#include "window/vector_picture.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <gtest/gtest.h>

#include <cstdlib>

using namespace quilvern;

namespace {

// The desktop's icon (resources/quilvern.svg) and the window's icon are the
// same drawing: rendered at several sizes they differ only where edges are
// smoothed.
TEST(EmblemIcon, TheInstalledSvgIsTheWindowsDrawing)
{
    QSvgRenderer svg(QStringLiteral(QUILVERN_SOURCE_DIR "/resources/quilvern.svg"));
    ASSERT_TRUE(svg.isValid());
    const QIcon icon = EmblemIcon();
    for (const int size : {16, 32, 48, 128}) {
        QImage drawn = icon.pixmap(size, size).toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(drawn.size(), QSize(size, size));
        QImage rendered(size, size, QImage::Format_ARGB32);
        rendered.fill(Qt::transparent);
        QPainter painter(&rendered);
        svg.render(&painter, QRectF(0, 0, size, size));
        painter.end();
        int differing = 0;
        int inked = 0;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QColor a = drawn.pixelColor(x, y);
                const QColor b = rendered.pixelColor(x, y);
                if (b.alpha() > 128) ++inked;
                if (std::abs(a.alpha() - b.alpha()) > 96 || std::abs(a.lightness() - b.lightness()) > 96) ++differing;
            }
        EXPECT_GT(inked, size * size / 4) << size;  // the SVG drew something
        EXPECT_LE(differing, size * size / 50) << "size " << size;
    }
}

// Around the emblem the icon is transparent, not left uninitialised.
TEST(EmblemIcon, IsTransparentAroundTheEmblem)
{
    const QImage drawn = EmblemIcon().pixmap(48, 48).toImage();
    for (const QPoint corner : {QPoint(0, 47), QPoint(47, 47), QPoint(0, 0)})
        EXPECT_EQ(drawn.pixelColor(corner).alpha(), 0) << corner.x() << "," << corner.y();
}

}  // namespace
