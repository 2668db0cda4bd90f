#pragma once
// A private scratch folder for one test, removed afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

class SettingsTestFolder {
public:
    SettingsTestFolder()
    {
        char pattern[] = "/tmp/quilvern-settings-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~SettingsTestFolder()
    {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    SettingsTestFolder(const SettingsTestFolder&) = delete;
    SettingsTestFolder& operator=(const SettingsTestFolder&) = delete;

    const std::string& Path() const { return path_; }

    // Writes text byte for byte to the file name inside the folder.
    std::string Write(const std::string& name, const std::string& text) const
    {
        const std::string file = path_ + "/" + name;
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }

private:
    std::string path_;
};
