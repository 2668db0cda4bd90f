#pragma once
// A fresh folder under the system's temporary folder, removed with its
// contents at the end of the test, plus small whole-file helpers.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

inline void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScratchFolder {
public:
    // The prefix names the folder, so that one left behind by a killed test
    // shows which tests it came from.
    explicit ScratchFolder(const std::string& prefix = "quilvern-scratch")
    {
        std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        // A failed test setup must stop the test, not let it work in "".
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot make a scratch folder " + pattern + ": " + std::strerror(errno));
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder without a trailing "/".
    std::string Path() const { return path_.string(); }
    // The folder with a trailing "/", the way the run record holds folders.
    std::string Folder() const { return path_.string() + "/"; }
    // A path inside the folder; name may hold subfolders ("work/a.ini").
    std::string File(const std::string& name) const { return (path_ / name).string(); }

    // Writes text byte for byte to the file name inside the folder and
    // gives the file's path.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string file = File(name);
        WriteWholeFile(file, text);
        return file;
    }

private:
    std::filesystem::path path_;
};
