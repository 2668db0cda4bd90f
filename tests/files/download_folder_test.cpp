#include "files/download_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>

using namespace quilvern;
using namespace std::string_literals;

namespace fs = std::filesystem;

namespace {

TEST(DownloadFolder, ReadsUserDirsValues)
{
    const std::string home = "/home/ann";
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    };
    // clang-format off
    const Case cases[] = {
        {"home relative", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", "/home/ann/Downloads"},
        {"among others, comments and CR LF",
         "# written by xdg-user-dirs-update\r\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\r\nXDG_DOWNLOAD_DIR=\"$HOME/Téléchargements\"\r\n",
         "/home/ann/Téléchargements"},
        {"absolute", "XDG_DOWNLOAD_DIR=\"/data/incoming\"", "/data/incoming"},
        {"escapes", "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\" \\$1\"", "/home/ann/My \"Files\" $1"},
        {"spaces around", "  XDG_DOWNLOAD_DIR = \"$HOME/dl\"  ", "/home/ann/dl"},
        {"first wins", "XDG_DOWNLOAD_DIR=\"$HOME/a\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\"", "/home/ann/a"},
        {"$HOME itself: unused", "XDG_DOWNLOAD_DIR=\"$HOME/\"", ""},
        {"relative: not a place", "XDG_DOWNLOAD_DIR=\"Downloads\"", ""},
        {"unquoted", "XDG_DOWNLOAD_DIR=$HOME/Downloads", ""},
        {"another variable", "XDG_DOWNLOAD_DIR=\"$HOMEPATH/x\"", ""},
        {"commented out", "#XDG_DOWNLOAD_DIR=\"$HOME/x\"", ""},
        {"a key that only starts the same", "XDG_DOWNLOAD_DIRS=\"$HOME/x\"", ""},
        {"missing", "XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
        // As the shell reads them: an escaped $ is a literal one, and a
        // backslash before anything else stays.
        {"escaped $HOME: a literal, relative", "XDG_DOWNLOAD_DIR=\"\\$HOME/x\"", ""},
        {"escaped $ after the home", "XDG_DOWNLOAD_DIR=\"$HOME/\\$HOME\"", "/home/ann/$HOME"},
        {"other backslashes stay", "XDG_DOWNLOAD_DIR=\"/data/a\\b\\\\c\"", "/data/a\\b\\c"},
        {"another expansion", "XDG_DOWNLOAD_DIR=\"$HOME/$USER\"", ""},
        {"a command", "XDG_DOWNLOAD_DIR=\"/data/`id`\"", ""},
        {"a backslash before the closing quote", "XDG_DOWNLOAD_DIR=\"/data/x\\\"", ""},
        {"a line with a NUL is no line", "XDG_DOWNLOAD_DIR=\"$HOME/\0/../../etc\"\nXDG_DOWNLOAD_DIR=\"$HOME/b\""s,
         "/home/ann/b"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(UserDirsValue(c.text, "XDG_DOWNLOAD_DIR", home), c.expected) << c.name;
}

// Folders are added from the last choice to the first, so each new one must win over those already
// there.
TEST(DownloadFolder, StartsInTheFirstFolderThatExists)
{
    ScratchFolder scratch{"quilvern-download-folder"};
    const std::string home = scratch.Path() + "/home";
    fs::create_directories(home + "/.config");
    // Nothing but the home folder.
    EXPECT_EQ(DownloadStartFolder(home, ""), home);
    fs::create_directory(home + "/Desktop");
    EXPECT_EQ(DownloadStartFolder(home, ""), home + "/Desktop");
    fs::create_directory(home + "/Downloads");
    EXPECT_EQ(DownloadStartFolder(home, ""), home + "/Downloads");
    // The desktop's record wins, once its folder exists.
    WriteWholeFile(home + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    // The record names Incoming, which does not exist yet, so the record is passed over without an
    // error.
    EXPECT_EQ(DownloadStartFolder(home, ""), home + "/Downloads");
    fs::create_directory(home + "/Incoming");
    EXPECT_EQ(DownloadStartFolder(home, ""), home + "/Incoming");
    // XDG_CONFIG_HOME names where the record is.
    fs::create_directories(scratch.Path() + "/config");
    fs::create_directory(home + "/Other");
    WriteWholeFile(scratch.Path() + "/config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Other\"\n");
    // The record in home/.config still names Incoming, so this result shows that the given folder
    // replaces .config.
    EXPECT_EQ(DownloadStartFolder(home, scratch.Path() + "/config"), home + "/Other");
    // A record that names a file is passed over.
    fs::remove(home + "/Other");
    WriteWholeFile(home + "/Other", "x");
    // Incoming exists and home/.config still names it, but that record is not consulted as a
    // second choice.
    EXPECT_EQ(DownloadStartFolder(home, scratch.Path() + "/config"), home + "/Downloads");
    // A pipe in the record's place: opening it waited for a writer forever.
    fs::remove(scratch.Path() + "/config/user-dirs.dirs");
    // The pipe has no writer, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(mkfifo((scratch.Path() + "/config/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(DownloadStartFolder(home, scratch.Path() + "/config"), home + "/Downloads");
}

// A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say:
// the record under the home folder counts, not one under the working folder.
TEST(DownloadFolder, ARelativeConfigFolderIsIgnored)
{
    ScratchFolder scratch{"quilvern-download-folder"};
    const std::string home = scratch.Path() + "/home";
    fs::create_directories(home + "/.config");
    fs::create_directories(scratch.Path() + "/config");
    for (const char* folder : {"/Incoming", "/Other"}) fs::create_directory(home + folder);
    WriteWholeFile(home + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    WriteWholeFile(scratch.Path() + "/config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Other\"\n");
    const fs::path before = fs::current_path();
    fs::current_path(scratch.Path());
    const std::string started = DownloadStartFolder(home, "config");
    fs::current_path(before);
    EXPECT_EQ(started, home + "/Incoming");
}

}  // namespace
