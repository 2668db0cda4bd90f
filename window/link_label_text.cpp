/*
 * Converts pieces to Qt's strings and fonts.
 */
#include "window/link_label_text.h"

namespace quilvern {

QString ToQString(std::string_view utf8)
{
    // The size goes along, as a string_view need not end in a null.
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QFont StyledFont(QFont font, TextStyle style)
{
    if (style.bold) font.setBold(true);
    if (style.italic) font.setItalic(true);
    if (style.underline) font.setUnderline(true);
    return font;
}

}  // namespace quilvern
