#include "text/unicode_script.h"

#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

TEST(ScriptOf, LettersByTheirScriptTheRestCommon)
{
    const std::pair<char32_t, Script> cases[] = {
        {U'a', Script::Latin},          {U'\u00fc', Script::Latin},    {U'\u1ea1', Script::Latin},
        {U'\u0430', Script::Cyrillic},  {U'\u03bf', Script::Greek},    {U'\u0585', Script::Armenian},
        {U'\u05d0', Script::Hebrew},    {U'\u0627', Script::Arabic},   {U'\u0915', Script::Devanagari},
        {U'\u0e01', Script::Thai},      {U'\u10d0', Script::Georgian}, {U'\uac00', Script::Hangul},
        {U'\u3042', Script::Hiragana},  {U'\u30a2', Script::Katakana}, {U'\u4e00', Script::Han},
        {U'\U00020000', Script::Han},   {U'0', Script::Common},        {U'-', Script::Common},
        {U'\u00d7', Script::Common},    {U'\u3002', Script::Common},   {U'\u0301', Script::Inherited},
        {U'\u200d', Script::Inherited}, {U'\u16a0', Script::Other},    {U'\U0001D400', Script::Other},
    };
    for (const auto& [code, script] : cases)
        EXPECT_EQ(ScriptOf(code), script) << "U+" << std::hex << static_cast<unsigned>(code);
}

TEST(MixesScripts, LookAlikesButNotTheMixturesLanguagesWrite)
{
    const std::pair<std::string, bool> cases[] = {
        {"paypal", false},
        {"\u0440\u0430ypal", true},  // Cyrillic with Latin
        {"\u043f\u0440\u0438\u043c\u0435\u0440", false},
        {"\u03bfk", true},       // Greek with Latin
        {"\u0430\u03bf", true},  // Cyrillic with Greek
        {"b\u00fccher-2", false},
        {"e\u0301t\u00e9", false},                     // a combining accent
        {"\u4f8b\u3048\u30c6\u30b9\u30c8abc", false},  // Japanese: Han, kana, Latin
        {"\u4e2d\u6587\u3105", false},                 // Han with Bopomofo
        {"\ud55c\uad6d\u8a9e", false},                 // Hangul with Han
        {"\ud55c\u3042", true},                        // Hangul with Hiragana
        {"\u4f8b\u0430", true},                        // Han with Cyrillic
        {"\u16a0a", true},                             // an unlisted script with Latin
        {"123-456", false},
        {"", false},
        {"a\xff\u0430", false},  // not UTF-8
    };
    for (const auto& [text, mixes] : cases) EXPECT_EQ(MixesScripts(text), mixes) << text;
}

}  // namespace
