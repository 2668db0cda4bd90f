#include "window/window_font.h"

#include "text/translation.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QResource>
#include <QString>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <thread>

// A static library must register its resources itself (outside any
// namespace).
static void RegisterFontResources()
{
    Q_INIT_RESOURCE(fonts);
}

namespace quilvern {

namespace {

// 8 points at 96 dots per inch. Screen scaling goes through the device
// pixel ratio, which scales this with the rest of the window.
constexpr int PixelSize = 11;

// Reading the configuration (some fifty files) is most of the first font's
// cost; fontconfig makes its configuration safely from any thread.
class ConfigurationReader {
public:
    ConfigurationReader() = default;
    ConfigurationReader(const ConfigurationReader&) = delete;
    ConfigurationReader& operator=(const ConfigurationReader&) = delete;
    ~ConfigurationReader() { Wait(); }

    void Start()
    {
        if (!started_) thread_ = std::thread([] { FcInit(); });
        started_ = true;
    }

    void Wait()
    {
        if (thread_.joinable()) thread_.join();
    }

private:
    bool started_ = false;
    std::thread thread_;
};

ConfigurationReader& Configuration()
{
    static ConfigurationReader reader;
    return reader;
}

// The font files are stored uncompressed (fonts.qrc): registered straight
// from the resource's memory, neither unpacked nor copied.
bool AddFontInPlace(const QString& path, int& id)
{
    const QResource resource(path);
    if (!resource.isValid() || resource.compressionAlgorithm() != QResource::NoCompression) return false;
    id = QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(resource.data()), static_cast<qsizetype>(resource.size())));
    return true;
}

// A compressed file is read whole (with no resource object left open on it,
// which made the reading fail).
int AddFont(const QString& path)
{
    int id = -1;
    return AddFontInPlace(path, id) ? id : QFontDatabase::addApplicationFont(path);
}

QString LoadFamily()
{
    Configuration().Wait();
    RegisterFontResources();
    QString family;
    for (const char* file : {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf", "LiberationSans-Italic.ttf",
                             "LiberationSans-BoldItalic.ttf"}) {
        const int id = AddFont(QStringLiteral(":/quilvern/fonts/") + QString::fromLatin1(file));
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        if (family.isEmpty() && !families.isEmpty()) family = families.first();
    }
    return family;
}

}  // namespace

void PrepareWindowFont()
{
    Configuration().Start();
}

QStringList FontFamilies(const QString& builtIn, const std::string& language)
{
    QStringList families{builtIn.isEmpty() ? QStringLiteral("Sans Serif") : builtIn};
    // Han characters take the forms of the reader's language.
    if (language == "ja") families << QStringLiteral("Noto Sans CJK JP");
    if (language == "zh_CN") families << QStringLiteral("Noto Sans CJK SC");
    // Arabic letters from a font whose lines are as high as the built-in
    // font's at this size, so that the fixed layout holds them (other
    // Arabic fonts need nearly twice the height).
    families << QStringLiteral("DejaVu Sans");
    return families;
}

QFont WindowFont()
{
    static const QString family = LoadFamily();
    QFont font;
    font.setFamilies(FontFamilies(family, CatalogueLanguage()));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(PixelSize);
    return font;
}

}  // namespace quilvern
