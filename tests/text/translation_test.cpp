#include "text/code_points.h"
#include "text/text_direction.h"
#include "spoken_language.h"
#include "text/translation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace quilvern;

namespace {

// The language variables as a test sets them; put back afterwards, and the
// texts English again.
class LanguageEnvironment : public ::testing::Test {
protected:
    static constexpr const char* Names[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

    void SetUp() override
    {
        for (const char* name : Names)
            if (const char* value = std::getenv(name)) saved_[name] = value;
    }
    void TearDown() override
    {
        spoken_.reset();
        for (const char* name : Names) {
            const auto found = saved_.find(name);
            if (found != saved_.end())
                setenv(name, found->second.c_str(), 1);
            else
                unsetenv(name);
        }
        StartTranslation(QUILVERN_LOCALE_FOLDER);
    }

    // Only the variables given are set.
    static void Set(std::optional<std::string> language, std::optional<std::string> all,
                    std::optional<std::string> messages, std::optional<std::string> lang)
    {
        const std::optional<std::string>* values[] = {&language, &all, &messages, &lang};
        for (int i = 0; i < 4; ++i) {
            if (*values[i])
                setenv(Names[i], (*values[i])->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
    }

    void Speak(const std::string& language)
    {
        spoken_.reset();
        spoken_ = std::make_unique<SpokenLanguage>(language, QUILVERN_LOCALE_FOLDER);
    }

    std::unique_ptr<SpokenLanguage> spoken_;

private:
    std::map<std::string, std::string> saved_;
};

TEST_F(LanguageEnvironment, TheLanguageIsChosenAsGettextChoosesIt)
{
    using O = std::optional<std::string>;
    const O none;
    struct Case {
        O language, all, messages, lang;
        bool wanted;
    };
    const Case cases[] = {
        {none, none, none, none, false},
        {none, none, none, O("C"), false},
        {none, none, none, O("POSIX"), false},
        {none, none, none, O("C.UTF-8"), false},
        {none, none, none, O("en_US.UTF-8"), false},
        {none, none, none, O("de_DE.UTF-8"), true},
        // LANGUAGE counts only outside the C locale, and goes first there
        {O("de"), none, none, O("C"), false},
        {O("de"), none, none, none, false},
        {O("de"), none, none, O("C.UTF-8"), true},
        {O("en:de"), none, none, O("fr_FR.UTF-8"), false},
        {O("fr:de"), none, none, O("en_US.UTF-8"), true},
        {O(""), none, none, O("fr_FR.UTF-8"), true},
        // LC_ALL before LC_MESSAGES before LANG
        {none, O("C"), none, O("de_DE.UTF-8"), false},
        {none, none, O("C"), O("de_DE.UTF-8"), false},
        {none, O("ja_JP.UTF-8"), O("C"), O("C"), true},
        {none, none, O("en_GB.UTF-8"), O("de_DE.UTF-8"), false},
    };
    for (const Case& c : cases) {
        Set(c.language, c.all, c.messages, c.lang);
        EXPECT_EQ(TranslationWanted(), c.wanted)
            << "LANGUAGE=" << c.language.value_or("-") << " LC_ALL=" << c.all.value_or("-")
            << " LC_MESSAGES=" << c.messages.value_or("-") << " LANG=" << c.lang.value_or("-");
    }
}

TEST_F(LanguageEnvironment, EnglishAndTheCLocaleGiveTheMessageIdsThemselves)
{
    for (const char* language : {"C", "en"}) {
        Set(language, std::nullopt, std::nullopt, std::string(language) == "C" ? "C" : "C.UTF-8");
        StartTranslation(QUILVERN_LOCALE_FOLDER);
        const char* id = "&Cancel";
        EXPECT_EQ(Translate(id), id) << language;  // the very same text, not a copy
        EXPECT_STREQ(TranslatePlural("%1 KB", "%1 KBs", 1), "%1 KB");
        EXPECT_STREQ(TranslatePlural("%1 KB", "%1 KBs", 2), "%1 KBs");
        EXPECT_EQ(CatalogueLanguage(), "") << language;
        EXPECT_FALSE(RightToLeft());
    }
    // Even with a catalogue's language asked for: the C locale wins.
    Set("de", std::nullopt, std::nullopt, "C");
    StartTranslation(QUILVERN_LOCALE_FOLDER);
    EXPECT_STREQ(Translate("&Cancel"), "&Cancel");
}

TEST_F(LanguageEnvironment, TheBuiltCataloguesAreFoundAndSayTheirLanguage)
{
    struct Case {
        const char* asked;
        const char* language;
        const char* cancel;
        bool rightToLeft;
    };
    const Case cases[] = {
        {"de", "de", "&Abbrechen", false},
        {"pt_BR", "pt_BR", "&Cancelar", false},
        {"ja", "ja", "キャンセル(&C)", false},
        {"ar", "ar", "&ألغِ", true},
        // gettext's own fallbacks: a region without a catalogue of its own,
        // and the next language in the list
        {"fr_CA", "fr", "&Annuler", false},
        {"xx:ru", "ru", "&Отмена", false},
    };
    for (const Case& c : cases) {
        Speak(c.asked);
        EXPECT_STREQ(Translate("&Cancel"), c.cancel) << c.asked;
        EXPECT_EQ(CatalogueLanguage(), c.language) << c.asked;
        EXPECT_EQ(RightToLeft(), c.rightToLeft) << c.asked;
        EXPECT_STREQ(Translate(""), "") << "the empty id is no header";
    }
    // A language without a catalogue keeps the English texts.
    Speak("he");
    EXPECT_STREQ(Translate("&Cancel"), "&Cancel");
    EXPECT_EQ(CatalogueLanguage(), "");
    EXPECT_FALSE(RightToLeft());
}

TEST(FillIn, NumberedPlaceHoldersAreFilledInOnePass)
{
    struct Case {
        const char* text;
        std::string filled;
    };
    const Case cases[] = {
        {"%1 of %2", "name of 2.0"},
        {"%2, %1", "2.0, name"},         // a translation may reorder them
        {"%1 and %1", "name and name"},  // or repeat one
        {"%3 stays", "%3 stays"},        // no such value
        {"100% and %0 and %", "100% and %0 and %"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(FillIn(c.text, {"name", "2.0"}), c.filled) << c.text;
    // A value is not read again for place holders.
    EXPECT_EQ(FillIn("%1 / %2", {"%2", "x"}), "%2 / x");
}

TEST(FillIn, AValueInATranslatedTextIsConvertedForDisplay)
{
    // An English text keeps the value's bytes as they are (as before); a
    // translated one is UTF-8, so a Windows-1252 value is read as such.
    EXPECT_EQ(FillIn("A new version of %1", {"Caf\xE9"}), "A new version of Caf\xE9");
    EXPECT_EQ(FillIn("Version von %1 \xC3\xA4", {"Caf\xE9"}), "Version von Caf\xC3\xA9 \xC3\xA4");
    EXPECT_EQ(FillIn("Version von %1 \xC3\xA4", {"Caf\xC3\xA9"}), "Version von Caf\xC3\xA9 \xC3\xA4");
}

TEST_F(LanguageEnvironment, ValuesRunInTheirOwnDirectionWhereDirectionsMix)
{
    const std::string arabicName = "\xD9\x86\xD9\x88\xD8\xAA\xD8\xB3 2";  // "نوتس 2"
    Speak("en");
    EXPECT_EQ(InOwnDirection("Sample Notes"), "Sample Notes");
    EXPECT_EQ(InOwnDirection("Caf\xE9"), "Caf\xE9");
    EXPECT_EQ(InOwnDirection(arabicName), "\u202B" + arabicName + "\u202C");
    Speak("ar");
    EXPECT_EQ(InOwnDirection("C++ 2.0!"), "\u202AC++ 2.0!\u202C");
    EXPECT_EQ(InOwnDirection(arabicName), "\u202B" + arabicName + "\u202C");
    EXPECT_EQ(InOwnDirection("Caf\xE9"), "\u202A"
                                         "Caf\xC3\xA9\u202C");
    EXPECT_EQ(InOwnDirection("2.1.0"), "\u202A"
                                       "2.1.0\u202C");
    EXPECT_EQ(InOwnDirection(""), "");
}

TEST(TextDirection, TheFirstLetterTellsTheDirection)
{
    struct Case {
        std::string text;
        bool holds;
        bool starts;
    };
    const Case cases[] = {
        {"Sample Notes", false, false},
        {"\xD9\x86\xD9\x88\xD8\xAA\xD8\xB3", true, true},                    // Arabic
        {"2.0 \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D", true, true},                // digits, then Hebrew
        {"Notes \xD9\x86\xD9\x88\xD8\xAA\xD8\xB3", true, false},             // Latin first
        {"\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", false, false},  // Cyrillic
        {"\xE6\x97\xA5\xE6\x9C\xAC", false, false},                          // Han
        {"\xD9\xA1\xD9\xA2 abc", false, false},                              // Arabic-Indic digits are no letters
        {"(2.0) - 3", false, false},
        {"\xE9t\xE9", false, false},  // Windows-1252 bytes: Latin letters
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(HoldsRightToLeft(c.text), c.holds) << c.text;
        EXPECT_EQ(StartsRightToLeft(c.text), c.starts) << c.text;
    }
    EXPECT_EQ(Embedded("abc"), "\u202A"
                               "abc\u202C");
}

TEST(CodePoints, ReadOneCharacterOrOneByte)
{
    std::size_t at = 0;
    EXPECT_EQ(CodePointAt("\xE6\x97\xA5x", at), U'\u65E5');
    EXPECT_EQ(at, 3u);
    at = 0;
    EXPECT_EQ(CodePointAt("\xE6\x97", at), 0xE6u) << "cut short: the byte itself";
    EXPECT_EQ(at, 1u);
}

// Read a word at a time: a byte above 0x7F is found wherever it falls in a
// word or in the bytes after the last whole word.
TEST(CodePoints, AsciiRunEndsAtTheFirstOtherByte)
{
    for (std::size_t length : {0u, 1u, 7u, 8u, 9u, 16u, 17u}) {
        const std::string ascii(length, 'a');
        EXPECT_EQ(AsciiRunLength(ascii), length);
        for (std::size_t at = 0; at < length; ++at) {
            std::string text = ascii;
            text[at] = '\x80';
            EXPECT_EQ(AsciiRunLength(text), at) << "length " << length << ", 0x80 at " << at;
            text[at] = '\xFF';
            EXPECT_EQ(AsciiRunLength(text), at) << "length " << length << ", 0xFF at " << at;
        }
    }
    EXPECT_EQ(AsciiRunLength(std::string_view("ab\0c\xC3\xA9", 6)), 4u) << "a NUL byte is ASCII";
}

}  // namespace
