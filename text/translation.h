#pragma once
// The user's language: gettext's catalogue of the domain "quilvern", chosen
// as gettext chooses it (LANGUAGE, then LC_ALL, LC_MESSAGES, LANG). The
// English texts, as they stand, are the message ids. In the C or POSIX
// locale and in English nothing is loaded and every text is its id.
#include <initializer_list>
#include <string>
#include <string_view>

namespace quilvern {

// Marks a text where it is defined, for xgettext; it is translated where it
// is shown (Translate).
constexpr const char* MessageId(const char* text)
{
    return text;
}

// True when the environment asks for a language other than English, so that
// a catalogue may apply.
bool TranslationWanted();

// Binds the domain to the catalogues under localeFolder
// (<folder>/<language>/LC_MESSAGES/quilvern.mo) when TranslationWanted();
// otherwise does nothing at all. First drops from this process's
// environment every LANGUAGE entry, and unsets each of LC_ALL, LC_MESSAGES
// and LANG, that holds "/" or starts with ".": gettext would read a
// catalogue from that folder. Called again (tests), it follows the
// environment as it is then.
void StartTranslation(const std::string& localeFolder);

// The text in the user's language, or the message id itself.
const char* Translate(const char* messageId);
// The form for `count` (gettext's plural rules of the catalogue; English:
// singular for 1, else plural).
const char* TranslatePlural(const char* singular, const char* plural, unsigned long count);

// The catalogue's language as its header names it ("de", "pt_BR"); empty
// when the texts are English.
std::string CatalogueLanguage();

// True when the catalogue's language is written right to left: its
// translation of "default:LTR" is "default:RTL".
bool RightToLeft();

// `text` with %1 .. %9 replaced by the values, in one pass (a value holding
// "%2" stays as it is). A translated text is UTF-8, so values put into one
// that is not plain ASCII are converted for display first: the result is
// one text in one encoding.
std::string FillIn(std::string_view text, std::initializer_list<std::string_view> values);

// A value from outside (a name, a path) as it goes into a sentence shown in
// the window: embedded in its own direction (Embedded, for display) where
// directions could mix, that is in a language written right to left or
// when the value holds right-to-left letters; else the value as it is.
std::string InOwnDirection(std::string_view value);

}  // namespace quilvern
