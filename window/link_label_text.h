#pragma once
// The link label's pieces in Qt's terms: their UTF-8 text as a QString and
// the font their style is drawn in.
#include "richtext/link_markup.h"

#include <QFont>
#include <QString>

#include <string_view>

namespace quilvern {

QString ToQString(std::string_view utf8);

// The label's font with the styles of the enclosing tags added; a style the
// font has already is kept.
QFont StyledFont(QFont font, TextStyle style);

}  // namespace quilvern
