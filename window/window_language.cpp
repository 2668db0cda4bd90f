#include "window/window_language.h"

#include "text/translation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QString>
#include <QTranslator>

#include <memory>

namespace quilvern {

namespace {

std::unique_ptr<QTranslator>& QtTranslation()
{
    static std::unique_ptr<QTranslator> translation;
    return translation;
}

}  // namespace

void UseUsersLanguageInQt()
{
    auto& translation = QtTranslation();
    if (translation) {
        QCoreApplication::removeTranslator(translation.get());
        translation.reset();
    }
    const std::string language = CatalogueLanguage();
    if (!language.empty()) {
        // Qt's own texts only with the wizard's: a language the wizard does
        // not speak keeps Qt's texts and direction in English too.
        auto loaded = std::make_unique<QTranslator>();
        if (loaded->load(QStringLiteral("qtbase_") + QString::fromStdString(language),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            QCoreApplication::installTranslator(loaded.get());
            translation = std::move(loaded);
        }
    }
    // After the translation, which would set the direction its own way.
    QGuiApplication::setLayoutDirection(RightToLeft() ? Qt::RightToLeft : Qt::LeftToRight);
}

}  // namespace quilvern
