/*
 * Checks the hidden-character rules at three levels: single code points, whole byte strings, and
 * the escaped form of a string.
 */
#include "text/hidden_characters.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(HiddenCharacters, ControlsBidiAndZeroWidthCharactersAreHidden)
{
    for (const char32_t c :
         {U'\0',     U'\x1b',   U'\n',     U'\x1f',   U'\x7f',   U'\x80',   U'\x85',   U'\x9f',   U'\u061C',
          U'\u200B', U'\u200C', U'\u200D', U'\u200E', U'\u200F', U'\u202A', U'\u202B', U'\u202C', U'\u202D',
          U'\u202E', U'\u2060', U'\u2066', U'\u2067', U'\u2068', U'\u2069', U'\uFEFF'})
        EXPECT_TRUE(IsHiddenCharacter(c)) << static_cast<unsigned>(c);
    // Mostly direct neighbours of the hidden ranges, to catch a bound that is off by one: U+200A
    // comes just before U+200B, U+2010 just after U+200F.
    for (const char32_t c : {U' ', U'a', U'\xa0', U'\u05D0', U'\u200A', U'\u2010', U'\u2029', U'\u2065', U'\u206A',
                             U'\uFEFE', U'\U0001F600'})
        EXPECT_FALSE(IsHiddenCharacter(c)) << static_cast<unsigned>(c);
}

TEST(HiddenCharacters, FoundInUtf8TextButNotInSingleBytes)
{
    // A hidden character counts only as a complete UTF-8 sequence: C2 85 is U+0085, while a lone
    // 85 is not.
    const std::pair<std::string, bool> cases[] = {
        {"invoice\u202Egpj.exe", true},
        {"setup\u200B.exe", true},
        {"setup\x1b.exe", true},
        {"setup\n.exe", true},
        {"setup\xC2\x85.exe", true},  // U+0085 in UTF-8
        {"setup\x85.exe", false},     // a Windows-1252 "…"
        {"\xE2\x80", false},          // cut short
        {"\u00fcpdate.exe", false},
        {"\u05E9\u05DC\u05D5\u05DD.zip", false},
        {"", false},
    };
    for (const auto& [text, hidden] : cases) EXPECT_EQ(HoldsHiddenCharacters(text), hidden) << text;
    // U+202E is E2 80 AE in UTF-8, and its three bytes become %E2%80%AE; bytes outside valid
    // sequences stay unchanged. The literals are split after \x85 because the hex escape would
    // otherwise take the c as another digit.
    EXPECT_EQ(HiddenCharactersEscaped("a\u202Eb\x85"
                                      "c\xE2\x80"),
              "a%E2%80%AEb\x85"
              "c\xE2\x80");
}

}  // namespace
