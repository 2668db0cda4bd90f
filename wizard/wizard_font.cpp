#include "wizard_font.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

// A static library must register its resources itself (outside any
// namespace).
static void RegisterFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace {

// 8 points at 96 dots per inch. Screen scaling goes through the device
// pixel ratio, which scales this with the rest of the window.
constexpr int PixelSize = 11;

QString LoadFamily()
{
    RegisterFontResources();
    QString family;
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf"}) {
        const int id =
            QFontDatabase::addApplicationFont(QStringLiteral(":/quilvern/fonts/") + QString::fromLatin1(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.first();
    }
    return family;
}

}  // namespace

QFont WizardFont()
{
    static const QString family = LoadFamily();
    QFont font(family.isEmpty() ? QStringLiteral("Sans Serif") : family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize);
    return font;
}
