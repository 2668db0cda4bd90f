/*
 * Checks MatchOption one parameter at a time through two tables: spellings that must yield a kind
 * and value, and near misses that must yield nothing.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace quilvern;

namespace {

struct OptionCase {
    const char* parameter;
    OptionKind kind;
    const char* value;  // not checked for -s, whose value is never used
};

TEST(CommandLine, MatchesOptionsOnTheirFoldedPrefix)
{
    // The value is everything after the first colon, with its case kept: "-a:-v:1" gives "-v:1"
    // and "-a::" gives ":". The silent option needs no colon, and whatever follows its letter is
    // accepted.
    const OptionCase cases[] = {
        {"-f:settings.ini", OptionKind::SettingsFile, "settings.ini"},
        {"-F:Folder/Settings.INI", OptionKind::SettingsFile, "Folder/Settings.INI"},
        {"-a:My App", OptionKind::AppName, "My App"},
        {"-A:MyApp", OptionKind::AppName, "MyApp"},
        {"-v:3.2", OptionKind::Version, "3.2"},
        {"-V:/opt/App/bin/App", OptionKind::Version, "/opt/App/bin/App"},
        {"-p:http://127.0.0.1/Pad.XML", OptionKind::PadFile, "http://127.0.0.1/Pad.XML"},
        {"-P:x", OptionKind::PadFile, "x"},
        {"-r:Run <b>Setup</b>", OptionKind::Remarks, "Run <b>Setup</b>"},
        {"-R:", OptionKind::Remarks, ""},
        {"-a:", OptionKind::AppName, ""},
        {"-a:-v:1", OptionKind::AppName, "-v:1"},
        {"-a::", OptionKind::AppName, ":"},
        {"-s", OptionKind::Silent, nullptr},
        {"-S", OptionKind::Silent, nullptr},
        {"-Silent", OptionKind::Silent, nullptr},
        {"-sneaky", OptionKind::Silent, nullptr},
        {"-s:", OptionKind::Silent, nullptr},
    };
    for (const auto& c : cases) {
        const auto option = MatchOption(c.parameter);
        // Stops the test at the first unmatched row, since the lines below dereference the
        // optional.
        ASSERT_TRUE(option.has_value()) << c.parameter;
        EXPECT_EQ(option->Kind, c.kind) << c.parameter;
        // Only null skips the check; "-R:" must still give an empty value.
        if (c.value) {
            EXPECT_EQ(option->Value, c.value) << c.parameter;
        }
    }
}

TEST(CommandLine, IgnoresParametersThatMatchNoOption)
{
    // The byte 0xC1 is 'A' (0x41) with the high bit set, and must not fold to "-a:".
    const char* const parameters[] = {
        "", "-", "-a", "-f", "-v", "a:Name", "--a:Name", " -a:Name", "-a=Name", "-x:1", "/s", "s", "-\xC1:x",
    };
    for (const char* parameter : parameters) EXPECT_EQ(MatchOption(parameter), std::nullopt) << parameter;
}

}  // namespace
