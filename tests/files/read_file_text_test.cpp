/*
 * Checks that ReadFileText gives back a file's bytes as they are, or throws a runtime_error whose
 * message names the path. The text comes as a SharedText, whose parts must stay valid without the
 * file and without the text they were taken from. Missing files, folders and pipes all have to end
 * in an error, and none may block.
 */
#include "files/read_file_text.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

using namespace quilvern;

namespace {

class ReadFileTextTest : public ::testing::Test {
protected:
    ScratchFolder folder_{"quilvern-readtext"};
};

TEST_F(ReadFileTextTest, ReturnsEveryByteUnchanged)
{
    // The length is given because the literal holds a zero byte, at which the string would
    // otherwise end. The 70000 letters bring the file past 64 KiB.
    const std::string bytes = std::string("\xEF\xBB\xBF<a>\r\n\0\xFF\x1A</a>\r\n", 16) + std::string(70000, 'z');
    EXPECT_EQ(ReadFileText(folder_.Write("pad.xml", bytes)), bytes);
    // An empty file is a valid result and not an error.
    EXPECT_EQ(ReadFileText(folder_.Write("empty.xml", "")), "");
}

// The wizard removes its PAD file as soon as it has read it.
TEST_F(ReadFileTextTest, TheTextOutlivesTheFile)
{
    const std::string bytes = std::string(200000, 'p') + "end";
    const std::string path = folder_.Write("quilvern.xml", bytes);
    SharedText text = ReadFileText(path);
    ASSERT_EQ(std::remove(path.c_str()), 0);
    // The view from offset 200000 holds just "end", and Part makes a SharedText of it.
    const SharedText part = text.Part(text.View().substr(200000));
    // Drops the whole text, so that the part alone must keep the bytes alive.
    text = SharedText();
    EXPECT_EQ(part, "end");
}

TEST_F(ReadFileTextTest, MissingFileNamesThePathAsPassed)
{
    // The "sub/.." must appear in the message unresolved.
    const std::string path = folder_.File("sub/../missing.xml");
    try {
        (void)ReadFileText(path);
        // Reached only when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
    }
    EXPECT_THROW((void)ReadFileText(""), std::runtime_error);
}

TEST_F(ReadFileTextTest, AVeryLongMissingPathIsQuotedShort)
{
    // The folder name of 300 letters is beyond the usual limit of 255 bytes, so it cannot exist.
    const std::string path = folder_.Folder() + std::string(300, 'p') + "/quilvern.xml";
    try {
        (void)ReadFileText(path);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The first 200 bytes of the path are kept, followed by an ellipsis in UTF-8.
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path.substr(0, 200) + "\xE2\x80\xA6");
    }
}

// On Linux a folder can be opened for reading and fails only when read, so a successful open is
// not enough.
TEST_F(ReadFileTextTest, FolderIsAReadError)
{
    EXPECT_THROW((void)ReadFileText(folder_.Path()), std::runtime_error);
}

TEST_F(ReadFileTextTest, PipeIsAReadErrorAndNeverWaitsForAWriter)
{
    const std::string pipe = folder_.File("pad.xml");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    try {
        (void)ReadFileText(pipe);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        // The message says "read" and not "open", and gives the reason after the path.
        EXPECT_EQ(std::string(error.what()), "Cannot read file " + pipe + ": not a regular file");
    }
}

}  // namespace
