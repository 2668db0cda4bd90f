#pragma once
// Runs a test in a language of the build's catalogues, as the environment
// of a user would ask for it, and puts English back afterwards.
#include "text/translation.h"

#include <cstdlib>
#include <optional>
#include <string>

class SpokenLanguage {
public:
    // language: a LANGUAGE value ("de", "pt_BR", "en" for English).
    SpokenLanguage(const std::string& language, const std::string& localeFolder) : folder_(localeFolder)
    {
        for (std::size_t i = 0; i < 4; ++i)
            if (const char* value = std::getenv(Names[i])) saved_[i] = value;
        setenv("LANGUAGE", language.c_str(), 1);
        setenv("LANG", "C.UTF-8", 1);
        unsetenv("LC_ALL");
        unsetenv("LC_MESSAGES");
        quilvern::StartTranslation(folder_);
    }
    SpokenLanguage(const SpokenLanguage&) = delete;
    SpokenLanguage& operator=(const SpokenLanguage&) = delete;
    ~SpokenLanguage()
    {
        for (std::size_t i = 0; i < 4; ++i) {
            if (saved_[i])
                setenv(Names[i], saved_[i]->c_str(), 1);
            else
                unsetenv(Names[i]);
        }
        quilvern::StartTranslation(folder_);
    }

private:
    static constexpr const char* Names[] = {"LANGUAGE", "LANG", "LC_ALL", "LC_MESSAGES"};
    std::string folder_;
    std::optional<std::string> saved_[4];
};
