/*
 * Checks that ReadFileText returns a file's bytes untouched and reports failure by throwing
 * std::runtime_error. SetUp makes a temporary folder for the running test and TearDown removes it;
 * the files a test needs go there through Write, which returns the path to read.
 */
#include "read_file_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

class ReadFileTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "quilvern-readtext-XXXXXX").string();
        // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this
        // call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (folder_ / name).string();
        // Binary mode keeps \r\n as written, and the temporary stream closes the file before the
        // path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path folder_;
};

TEST_F(ReadFileTextTest, ReturnsEveryByteUnchanged)
{
    const std::string bytes = std::string("\xEF\xBB\xBF<a>\r\n\0\xFF\x1A</a>\r\n", 16) + std::string(70000, 'z');
    EXPECT_EQ(ReadFileText(Write("pad.xml", bytes)), bytes);
    EXPECT_EQ(ReadFileText(Write("empty.xml", "")), "");
}

TEST_F(ReadFileTextTest, MissingFileNamesThePathAsPassed)
{
    const std::string path = (folder_ / "sub" / ".." / "missing.xml").string();
    try {
        (void)ReadFileText(path);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + path);
    }
    EXPECT_THROW((void)ReadFileText(""), std::runtime_error);
}

TEST_F(ReadFileTextTest, FolderIsAReadError)
{
    EXPECT_THROW((void)ReadFileText(folder_.string()), std::runtime_error);
}

}  // namespace
