#include "text/translation.h"

#include "text/display_text.h"
#include "text/text_direction.h"

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <libintl.h>

namespace quilvern {

namespace {

constexpr const char* Domain = "quilvern";

// Set once a catalogue may apply; until then no gettext function is called.
bool started = false;

std::string_view Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

bool NamesEnglish(std::string_view language)
{
    if (language.empty() || language == "C" || language == "POSIX" || language.starts_with("C.")) return true;
    return language == "en" || language.starts_with("en_") || language.starts_with("en.") ||
           language.starts_with("en@");
}

// gettext puts a language name into the catalogue's path: one holding "/"
// or starting with "." could name a catalogue in any folder.
bool SafeLanguageName(std::string_view name)
{
    return name.find('/') == std::string_view::npos && !name.starts_with('.');
}

// A locale variable as gettext should see it: "" when its name is unsafe.
std::string_view SafeLocale(const char* name)
{
    const std::string_view value = Environment(name);
    return SafeLanguageName(value) ? value : std::string_view();
}

// LANGUAGE without its unsafe entries.
std::string SafeLanguages()
{
    const std::string_view languages = Environment("LANGUAGE");
    std::string kept;
    for (std::size_t start = 0; start <= languages.size();) {
        const std::size_t end = std::min(languages.find(':', start), languages.size());
        const std::string_view entry = languages.substr(start, end - start);
        if (SafeLanguageName(entry)) {
            if (!kept.empty()) kept += ':';
            kept += entry;
        }
        start = end + 1;
    }
    return kept;
}

// gettext reads the variables itself: the unsafe names leave the
// environment, each as if it were not set.
void IgnoreUnsafeLanguageNames()
{
    const std::string languages = SafeLanguages();
    if (languages != Environment("LANGUAGE")) {
        if (languages.empty())
            unsetenv("LANGUAGE");
        else
            setenv("LANGUAGE", languages.c_str(), 1);
    }
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        if (SafeLocale(name) != Environment(name)) unsetenv(name);
    }
}

}  // namespace

bool TranslationWanted()
{
    // gettext's order; it ignores LANGUAGE in the C locale.
    std::string_view locale = SafeLocale("LC_ALL");
    if (locale.empty()) locale = SafeLocale("LC_MESSAGES");
    if (locale.empty()) locale = SafeLocale("LANG");
    if (locale.empty() || locale == "C" || locale == "POSIX") return false;
    const std::string safeLanguages = SafeLanguages();
    std::string_view languages = safeLanguages;
    if (languages.empty()) languages = locale;
    return !NamesEnglish(languages.substr(0, languages.find(':')));
}

void StartTranslation(const std::string& localeFolder)
{
    started = false;
    IgnoreUnsafeLanguageNames();
    if (!TranslationWanted()) return;
    // Only the messages' category: numbers and letter classes stay those of
    // the C locale. Setting it also makes gettext look at LANGUAGE again.
    if (!std::setlocale(LC_MESSAGES, "")) return;
    if (!bindtextdomain(Domain, localeFolder.c_str())) return;
    // Texts are UTF-8 whatever the terminal's locale says.
    bind_textdomain_codeset(Domain, "UTF-8");
    started = true;
}

const char* Translate(const char* messageId)
{
    // The empty id would give the catalogue's header.
    if (!started || !messageId || !*messageId) return messageId;
    return dgettext(Domain, messageId);
}

const char* TranslatePlural(const char* singular, const char* plural, unsigned long count)
{
    if (!started) return count == 1 ? singular : plural;
    return dngettext(Domain, singular, plural, count);
}

std::string CatalogueLanguage()
{
    if (!started) return {};
    // The header is the translation of the empty id.
    const std::string_view header = dgettext(Domain, "");
    constexpr std::string_view field = "Language: ";
    std::size_t at = header.find(field);
    if (at != 0 && at != std::string_view::npos && header[at - 1] != '\n') at = std::string_view::npos;
    if (at == std::string_view::npos) return {};
    const std::string_view rest = header.substr(at + field.size());
    return std::string(rest.substr(0, rest.find_first_of("\r\n ")));
}

bool RightToLeft()
{
    // Translators: "default:RTL" for a language written right to left.
    return started && std::strcmp(Translate("default:LTR"), "default:RTL") == 0;
}

std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values)
{
    bool ascii = true;
    for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const auto number = static_cast<std::size_t>(next - '1');
        if (text[i] != '%' || next < '1' || next > '9' || number >= values.size()) {
            filled += text[i];
            continue;
        }
        const std::string_view value = *(values.begin() + number);
        filled += ascii ? std::string(value) : DisplayUtf8(value);
        ++i;
    }
    return filled;
}

std::string InOwnDirection(std::string_view value)
{
    if (value.empty() || (!RightToLeft() && !HoldsRightToLeft(value))) return std::string(value);
    return Embedded(DisplayUtf8(value));
}

}  // namespace quilvern
