/*
 * Writes settings files into a scratch folder, reads them with ReadSettingsFile and checks both
 * the fields it fills and the text it returns, which is empty on success and otherwise names the
 * problem. A read replaces all six fields, so the tests first fill the shared Settings object with
 * stale values and then look for leftovers. The later tests cover paths that are no ordinary file
 * and files around the size limit.
 */
#include "settings/settings_file.h"

#include "scratch_folder.h"
#include "settings/ini_reader.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

using namespace quilvern;

namespace {

// GoogleTest builds a new fixture for each test, but the rows of a table share one Settings
// object. Loops therefore set its fields again before each read.
class SettingsFile : public ::testing::Test {
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test writes to a path that
    // lacks its folder.
    void SetUp() override { ASSERT_FALSE(folder.Path().empty()); }

    // Values left over from earlier options, which reading must replace.
    void FillRunRecord()
    {
        // Each text is non-empty and Silent is true, the opposite of what ExpectAllEmpty wants, so
        // a field that a read leaves alone shows up.
        settings.AppName = "old name";
        settings.Version = "old version";
        settings.PadFile = "old pad";
        settings.Remarks = "old remarks";
        settings.Silent = true;
        settings.PublicKey = "old key";
    }
    // The argument names the row in the failure message, as these checks are shared by several
    // tables.
    void ExpectAllEmpty(const char* what) const
    {
        EXPECT_EQ(settings.AppName, "") << what;
        EXPECT_EQ(settings.Version, "") << what;
        EXPECT_EQ(settings.PadFile, "") << what;
        EXPECT_EQ(settings.Remarks, "") << what;
        EXPECT_FALSE(settings.Silent) << what;
        EXPECT_EQ(settings.PublicKey, "") << what;
    }

    ScratchFolder folder{"quilvern-settings"};
    Settings settings;
};

TEST_F(SettingsFile, ReadsTheSixKeysOfItsSection)
{
    // Longer than MaxSettingLength, so the full read also shows that the cut reaches the Settings
    // field.
    const std::string remarks(3000, 'r');
    // The file reads line by line.
    // clang-format off
    const auto path = folder.Write("full.ini",
                                   "; written by hand\r\n"
                                   "[Other]\r\nAppName=Wrong\r\n"
                                   "[Quilvern]\r\n"
                                   "AppName = \"Text Tool\"\r\n"
                                   "Version=2.0.1\r\n"
                                   "PadFile=http://127.0.0.1/pad.xml\r\n"
                                   "Remarks=" + remarks + "\r\n"
                                   "Silent=1\r\n"
                                   "publickey = RWT2hQWW67qnEbv1XxPjn6GQUgveLpT4si1nsDOBv1vIDHFhIRf2M3Ub \r\n");
    // clang-format on
    EXPECT_EQ(ReadSettingsFile(path, settings), "");
    // The quotes are gone, and the AppName in the section Other, although it comes first in the
    // file, is not taken.
    EXPECT_EQ(settings.AppName, "Text Tool");
    EXPECT_EQ(settings.Version, "2.0.1");
    EXPECT_EQ(settings.PadFile, "http://127.0.0.1/pad.xml");
    EXPECT_EQ(settings.Remarks, remarks.substr(0, MaxSettingLength));
    EXPECT_TRUE(settings.Silent);
    // The file spells the key name in lower case and has a blank after the value; neither may
    // matter.
    EXPECT_EQ(settings.PublicKey, "RWT2hQWW67qnEbv1XxPjn6GQUgveLpT4si1nsDOBv1vIDHFhIRf2M3Ub");
}

TEST_F(SettingsFile, MissingKeysEmptyTheirFields)
{
    const auto path = folder.Write("partial.ini", "[Quilvern]\nVersion=1.0\n[Other]\nAppName=Wrong\nSilent=1\n");
    FillRunRecord();
    // Only Version is in the right section. AppName and Silent also appear under Other and must
    // not fill the gaps.
    ReadSettingsFile(path, settings);
    EXPECT_EQ(settings.Version, "1.0");
    EXPECT_EQ(settings.AppName, "");
    EXPECT_EQ(settings.PadFile, "");
    EXPECT_EQ(settings.Remarks, "");
    EXPECT_FALSE(settings.Silent);
    EXPECT_EQ(settings.PublicKey, "");
}

TEST_F(SettingsFile, SilentIsAnyValidIntegerButZero)
{
    // Hexadecimal is accepted with 0x, 0X or $, and a blank before the digits is allowed, as the
    // quoted " 7" shows. Text after the number ("1.0", "1 2"), a prefix without digits ("0x") and
    // a number too large for 32 bits (99999999999) make the value invalid, which counts as not
    // silent.
    const struct {
        const char* value;
        bool silent;
    } cases[] = {
        {"1", true},    {"0x1", true},  {"0X1F", true}, {"$10", true},  {"\" 7\"", true},
        {"-1", true},   {"0", false},   {"", false},    {"yes", false}, {"true", false},
        {"0x0", false}, {"1.0", false}, {"1 2", false}, {"0x", false},  {"99999999999", false},
    };
    for (const auto& c : cases) {
        const auto path = folder.Write("silent.ini", std::string("[Quilvern]\nSilent=") + c.value + "\n");
        // Starts from the opposite of the expected result, so a read that never sets the field
        // fails in every row.
        settings.Silent = !c.silent;
        ReadSettingsFile(path, settings);
        EXPECT_EQ(settings.Silent, c.silent) << "Silent=" << c.value;
    }
}

TEST_F(SettingsFile, WhatCannotBeReadGivesEmptyValuesAndSaysWhy)
{
    // A folder can be opened for reading on Linux, so it needs an answer of its own and does not
    // simply count as missing.
    std::filesystem::create_directory(folder.Path() + "/folder.ini");
    // A FIFO would block an ordinary open until some writer appears, and a
    // device never ends; neither may stall the wizard.
    const std::string fifo = folder.Path() + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const struct {
        std::string path;
        const char* why;
    } cases[] = {
        {folder.Path() + "/missing.ini", "No such file or directory"},
        {folder.Path() + "/folder.ini", "a folder"},
        {fifo, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {"", "No such file or directory"},
    };
    for (const auto& c : cases) {
        // Refilled for each row, because the row before has already emptied the fields.
        FillRunRecord();
        EXPECT_EQ(ReadSettingsFile(c.path, settings), c.why) << c.path;
        ExpectAllEmpty(c.path.c_str());
    }
}

TEST_F(SettingsFile, FilesUpToSixteenMebibytesAreReadLargerOnesAreUnreadable)
{
    // A valid section at the start, then a hole: the file claims its size
    // without using disk space, as a huge file made by mistake or malice can.
    const std::uintmax_t cap = std::uintmax_t{16} << 20;
    // The limit is inclusive: 16777216 bytes are read and 16777217 are refused. The 64 GiB row has
    // to be turned away by its size, as reading it whole would take far too much memory.
    const struct {
        std::uintmax_t size;
        bool read;
    } cases[] = {
        {std::uintmax_t{2} << 20, true},
        {cap, true},
        {cap + 1, false},
        {std::uintmax_t{64} << 30, false},
    };
    for (const auto& c : cases) {
        const auto path =
            folder.Write("sized.ini", "[Quilvern]\nAppName=Tool\nVersion=1.0\nPadFile=http://127.0.0.1/pad.xml\n"
                                      "Remarks=Read me\nSilent=1\n");
        std::error_code error;
        // The new part reads as zero bytes. The text ends with a line break after Silent=1, so the
        // zeros form a line of their own without an equals sign and change no value.
        std::filesystem::resize_file(path, c.size, error);
        if (error) {
            // A file system that refuses this size leaves the row untested: say so.
            ADD_FAILURE() << "cannot make a file of " << c.size << " bytes: " << error.message();
            // Goes on to the next row, since a read of the short file would test nothing about
            // this size.
            continue;
        }
        FillRunRecord();
        const std::string problem = ReadSettingsFile(path, settings);
        if (c.read) {
            EXPECT_EQ(problem, "") << c.size;
            EXPECT_EQ(settings.AppName, "Tool") << c.size;
            EXPECT_EQ(settings.Version, "1.0") << c.size;
            EXPECT_EQ(settings.PadFile, "http://127.0.0.1/pad.xml") << c.size;
            EXPECT_EQ(settings.Remarks, "Read me") << c.size;
            EXPECT_TRUE(settings.Silent) << c.size;
        } else {
            // Although the valid section sits at the very start, none of it may be used once the
            // file is too large.
            EXPECT_EQ(problem, "larger than 16 MiB") << c.size;
            ExpectAllEmpty(std::to_string(c.size).c_str());
        }
    }
}

}  // namespace
