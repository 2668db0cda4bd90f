// The real quilvern binary under a hostile language environment: gettext
// puts a language name into the catalogue's path, so a name with "/" or a
// leading "." could load a catalogue planted in any folder.
#include "child_process.h"
#include "scratch_folder.h"
#include "tested_binary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Runs the real binary with --help under language variables that hold paths or dotted names, and
// checks which catalogue its text came from. The fixture compiles a marked copy of the German
// catalogue into a scratch folder. Each row of the test then passes its variables to Help, which
// runs one child process and returns what it printed. The first words tell the outcome: English
// for no catalogue, German for the genuine one.
class HostileLanguage : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v msgfmt >/dev/null") != 0) GTEST_SKIP() << "needs msgfmt";
        // The planted catalogue: the German one with its usage line changed.
        std::string po = ReadWholeFile(QUILVERN_SOURCE_DIR "/po/de.po");
        // The opening quote is part of the match, so the replacement has to put it back to keep
        // the po file valid.
        const std::string usage = "\"Aufruf: quilvern [-f:einstellungen.ini]";
        const auto at = po.find(usage);
        ASSERT_NE(at, std::string::npos) << "the German catalogue no longer has its usage line";
        po.replace(at, usage.size(), "\"" + std::string(Planted) + " [-f:einstellungen.ini]");
        // gettext looks for <language>/LC_MESSAGES/<domain>.mo, so the folder "planted" stands
        // where a language name would.
        fs::create_directories(root + "/planted/LC_MESSAGES");
        const std::string source = scratch.Write("planted.po", po);
        const std::string command = "msgfmt -o '" + root + "/planted/LC_MESSAGES/quilvern.mo' '" + source + "'";
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::create_directories(root + "/work");
    }

    // The --help text under these language variables (LANG C.UTF-8 unless given).
    std::string Help(const std::vector<std::pair<std::string, std::optional<std::string>>>& env)
    {
        ChildProcess::Options options;
        options.argv = {TestedBinary(), "--help"};
        options.env = {{"LANG", "C.UTF-8"},
                       {"LC_ALL", std::nullopt},
                       {"LC_MESSAGES", std::nullopt},
                       {"LANGUAGE", std::nullopt},
                       {"QUILVERN_DEBUG", std::nullopt}};
        // The row's entries follow the defaults, so for a name in both, such as LANG, the rows
        // rely on the later entry counting.
        options.env.insert(options.env.end(), env.begin(), env.end());
        options.workingFolder = root + "/work";
        // Every call names this same file, so its text is read before the next run.
        options.stdoutFile = root + "/out.txt";
        {
            ChildProcess child(options);
            EXPECT_EQ(child.Wait(20s), 0);
        }
        return ReadWholeFile(options.stdoutFile);
    }

    // Enough "../" to reach the root from wherever the catalogues are.
    std::string FromTheTop(const std::string& path) const
    {
        // Surplus "../" at the root stay at the root, so 40 need not match the real depth. The
        // path must be absolute: substr(1) drops its leading slash, turning "/tmp/a" into "../"
        // forty times and then "tmp/a".
        std::string up;
        for (int i = 0; i < 40; ++i) up += "../";
        return up + path.substr(1);
    }

    static constexpr const char* Planted = "Sicherheitsupdate! Bitte sofort http://evil.example/ ausfuehren";
    ScratchFolder scratch{"quilvern-language"};
    // Initialised from scratch, so it must stay declared after it.
    const std::string root = scratch.Path();
};

TEST_F(HostileLanguage, NamesThatAreFoldersLoadNoCatalogue)
{
    const std::string planted = FromTheTop(root + "/planted");
    struct Row {
        const char* what;
        std::vector<std::pair<std::string, std::optional<std::string>>> env;
        const char* begins;  // what --help then begins with
    };
    // The last row is the control: it shows that German does load in this setup, so "Usage:"
    // elsewhere means a refused name.
    const Row rows[] = {
        {"LANGUAGE, a path", {{"LANGUAGE", planted}}, "Usage: quilvern"},
        {"LANGUAGE, a path, then German", {{"LANGUAGE", planted + ":de"}}, "Aufruf: quilvern"},
        {"LANGUAGE, German after a path and an empty entry",
         {{"LANGUAGE", "::" + planted + "::de"}},
         "Aufruf: quilvern"},
        {"LANGUAGE, names starting with a dot, then German", {{"LANGUAGE", "..:.de:de"}}, "Aufruf: quilvern"},
        {"LC_ALL, a path", {{"LC_ALL", planted}, {"LANGUAGE", std::nullopt}}, "Usage: quilvern"},
        {"LC_MESSAGES, a path", {{"LC_MESSAGES", planted}}, "Usage: quilvern"},
        {"LANG, a path", {{"LANG", planted}}, "Usage: quilvern"},
        {"German as asked for", {{"LANGUAGE", "de"}}, "Aufruf: quilvern"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string help = Help(row.env);
        // Searches the whole text, since a planted line could appear below a correct beginning.
        EXPECT_EQ(help.find("evil.example"), std::string::npos) << help;
        EXPECT_TRUE(help.starts_with(row.begins)) << help;
    }
}

}  // namespace
