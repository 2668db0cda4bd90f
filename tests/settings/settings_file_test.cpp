#include "settings/settings_file.h"

#include "scratch_folder.h"
#include "settings/ini_reader.h"
#include "steps/run_record.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace {

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(folder.Path().empty());
        ResetRunRecord();
    }
    void TearDown() override { ResetRunRecord(); }

    // Values left over from earlier options, which reading must replace.
    static void FillRunRecord()
    {
        Ini.AppName = "old name";
        Ini.Version = "old version";
        Ini.PadFile = "old pad";
        Ini.Remarks = "old remarks";
        Ini.Silent = true;
    }
    static void ExpectAllEmpty(const char* what)
    {
        EXPECT_EQ(Ini.AppName, "") << what;
        EXPECT_EQ(Ini.Version, "") << what;
        EXPECT_EQ(Ini.PadFile, "") << what;
        EXPECT_EQ(Ini.Remarks, "") << what;
        EXPECT_FALSE(Ini.Silent) << what;
    }

    ScratchFolder folder{"quilvern-settings"};
};

TEST_F(SettingsFile, ReadsTheFiveKeysOfItsSection)
{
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
                                   "Silent=1");
    // clang-format on
    ReadSettingsFile(path);
    EXPECT_EQ(Ini.AppName, "Text Tool");
    EXPECT_EQ(Ini.Version, "2.0.1");
    EXPECT_EQ(Ini.PadFile, "http://127.0.0.1/pad.xml");
    EXPECT_EQ(Ini.Remarks, remarks.substr(0, MaxSettingLength));
    EXPECT_TRUE(Ini.Silent);
}

TEST_F(SettingsFile, MissingKeysEmptyTheirFields)
{
    const auto path = folder.Write("partial.ini", "[Quilvern]\nVersion=1.0\n[Other]\nAppName=Wrong\nSilent=1\n");
    FillRunRecord();
    ReadSettingsFile(path);
    EXPECT_EQ(Ini.Version, "1.0");
    EXPECT_EQ(Ini.AppName, "");
    EXPECT_EQ(Ini.PadFile, "");
    EXPECT_EQ(Ini.Remarks, "");
    EXPECT_FALSE(Ini.Silent);
}

TEST_F(SettingsFile, SilentIsAnyValidIntegerButZero)
{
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
        Ini.Silent = !c.silent;
        ReadSettingsFile(path);
        EXPECT_EQ(Ini.Silent, c.silent) << "Silent=" << c.value;
    }
}

TEST_F(SettingsFile, WhatCannotBeReadGivesEmptyValues)
{
    std::filesystem::create_directory(folder.Path() + "/folder.ini");
    // A FIFO would block an ordinary open until some writer appears, and a
    // device never ends; neither may stall the wizard.
    const std::string fifo = folder.Path() + "/fifo.ini";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const std::string paths[] = {folder.Path() + "/missing.ini", folder.Path() + "/folder.ini", fifo, "/dev/zero", ""};
    for (const auto& path : paths) {
        FillRunRecord();
        ReadSettingsFile(path);
        ExpectAllEmpty(path.c_str());
    }
}

TEST_F(SettingsFile, FilesOverOneMebibyteCountAsUnreadable)
{
    // A valid section at the start, then a hole: the file claims its size
    // without using disk space, as a huge file made by mistake or malice can.
    const std::uintmax_t mebibyte = 1u << 20;
    const struct {
        std::uintmax_t size;
        bool read;
    } cases[] = {
        {mebibyte - 1, true},
        {mebibyte, true},
        {mebibyte + 1, false},
        {std::uintmax_t{64} << 30, false},
    };
    for (const auto& c : cases) {
        const auto path =
            folder.Write("sized.ini", "[Quilvern]\nAppName=Tool\nVersion=1.0\nPadFile=http://127.0.0.1/pad.xml\n"
                                      "Remarks=Read me\nSilent=1\n");
        std::error_code error;
        std::filesystem::resize_file(path, c.size, error);
        if (error) {
            // A file system that refuses this size leaves the row untested: say so.
            ADD_FAILURE() << "cannot make a file of " << c.size << " bytes: " << error.message();
            continue;
        }
        FillRunRecord();
        ReadSettingsFile(path);
        if (c.read) {
            EXPECT_EQ(Ini.AppName, "Tool") << c.size;
            EXPECT_EQ(Ini.Version, "1.0") << c.size;
            EXPECT_EQ(Ini.PadFile, "http://127.0.0.1/pad.xml") << c.size;
            EXPECT_EQ(Ini.Remarks, "Read me") << c.size;
            EXPECT_TRUE(Ini.Silent) << c.size;
        } else {
            ExpectAllEmpty(std::to_string(c.size).c_str());
        }
    }
}

}  // namespace
