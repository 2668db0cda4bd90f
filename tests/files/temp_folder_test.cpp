#include "files/temp_folder.h"

#include "scratch_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

class PrivateFolderSearch : public ::testing::Test {
protected:
    std::string Private() const { return base + "/quilvern-" + std::to_string(geteuid()); }
    ScratchFolder scratch{"quilvern-test"};
    const std::string base = scratch.Path();
};

TEST_F(PrivateFolderSearch, MakesAPrivateSubfolderEndingInASeparator)
{
    const std::string folder = FindPrivateFolder({base});
    EXPECT_EQ(folder, Private() + "/");
    struct stat info {};
    ASSERT_EQ(stat(Private().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Asking again accepts the folder made before.
    EXPECT_EQ(FindPrivateFolder({base + "/"}), folder);
}

// The wizard's own folder is never a fallback: a PAD-chosen file name there
// could replace the wizard or its settings file.
// A link to a parent is followed, and the folder named by its real path.
TEST_F(PrivateFolderSearch, ALinkedParentIsUsedByItsRealPath)
{
    fs::create_directory(base + "/real");
    fs::create_directory_symlink(base + "/real", base + "/link");
    EXPECT_EQ(FindPrivateFolder({base + "/link"}), base + "/real/quilvern-" + std::to_string(geteuid()) + "/");
}

TEST_F(PrivateFolderSearch, UnusableParentsFallBackInTurnAndNeverToTheWizardsFolder)
{
    fs::create_directory(base + "/second");
    EXPECT_EQ(FindPrivateFolder({"", base + "/missing/deeper", base + "/second"}),
              base + "/second/quilvern-" + std::to_string(geteuid()) + "/");
    EXPECT_EQ(FindPrivateFolder({}), "");
    EXPECT_EQ(FindPrivateFolder({base + "/missing", base + "/also-missing"}), "");
    // A file is no parent either.
    EXPECT_EQ(FindPrivateFolder({scratch.Write("plain", "x")}), "");
}

// A fresh private folder beside the fixed name: never the planted one.
void ExpectFreshPrivateFolder(const std::string& folder, const std::string& fixedName)
{
    ASSERT_EQ(folder.rfind(fixedName + "-", 0), 0u) << folder;
    ASSERT_EQ(folder.back(), '/');
    struct stat info {};
    ASSERT_EQ(lstat(folder.substr(0, folder.size() - 1).c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, geteuid());
}

TEST_F(PrivateFolderSearch, RefusesAFolderOthersCouldHaveTamperedWith)
{
    // A link planted under the fixed name, and a folder open to others.
    fs::create_directory(base + "/elsewhere");
    fs::create_directory_symlink(base + "/elsewhere", Private());
    const std::string first = FindPrivateFolder({base});
    ExpectFreshPrivateFolder(first, Private());
    EXPECT_TRUE(fs::is_empty(base + "/elsewhere"));
    fs::remove(Private());
    ASSERT_EQ(mkdir(Private().c_str(), 0777), 0);
    chmod(Private().c_str(), 0777);
    const std::string second = FindPrivateFolder({base});
    ExpectFreshPrivateFolder(second, Private());
    EXPECT_NE(second, Private() + "/");
    // Each later run takes the folder of ours made before, instead of
    // leaving a new one behind every time.
    EXPECT_EQ(second, first);
    EXPECT_EQ(FindPrivateFolder({base}), first);
    std::size_t fallbacks = 0;
    for (const auto& entry : fs::directory_iterator(base))
        fallbacks += entry.path().string().starts_with(Private() + "-");
    EXPECT_EQ(fallbacks, 1u);
}

// Whoever may rename entries of the parent could swap the private folder
// after it was checked.
TEST_F(PrivateFolderSearch, AcceptsOnlyParentsNobodyElseCanRenameIn)
{
    const std::string parent = base + "/parent";
    const std::string fallback = base + "/fallback";
    fs::create_directory(parent);
    fs::create_directory(fallback);
    const std::string chosenFallback = fallback + "/quilvern-" + std::to_string(geteuid()) + "/";
    struct Case {
        mode_t mode;
        bool accepted;
    };
    for (const Case& c : {Case{0700, true}, Case{0755, true}, Case{0777, false}, Case{0770, false}, Case{01777, true},
                          Case{01770, true}}) {
        fs::remove_all(parent + "/quilvern-" + std::to_string(geteuid()));
        ASSERT_EQ(chmod(parent.c_str(), c.mode), 0);
        const std::string folder = FindPrivateFolder({parent, fallback});
        EXPECT_EQ(folder, c.accepted ? parent + "/quilvern-" + std::to_string(geteuid()) + "/" : chosenFallback)
            << "mode " << std::oct << c.mode;
    }
    chmod(parent.c_str(), 0700);
}

TEST_F(PrivateFolderSearch, RefusesAParentOwnedByAnotherUser)
{
    if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another user";
    const std::string foreign = base + "/foreign";
    fs::create_directory(foreign);
    ASSERT_EQ(chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_EQ(FindPrivateFolder({foreign}), "");
    EXPECT_FALSE(fs::exists(foreign + "/quilvern-0"));
    // Nor a folder of ours inside it: its owner could swap the folder itself.
    const std::string inner = foreign + "/inner";
    fs::create_directory(inner);
    EXPECT_EQ(FindPrivateFolder({inner}), "");
    EXPECT_EQ(FindPrivateFolder({inner + "/../inner/."}), "");
    // Owned by root (ourselves here) both are fine.
    ASSERT_EQ(chown(foreign.c_str(), 0, 0), 0);
    EXPECT_EQ(FindPrivateFolder({foreign}), foreign + "/quilvern-0/");
    EXPECT_EQ(FindPrivateFolder({inner + "/../inner/."}), inner + "/quilvern-0/");
}

// Sets environment variables for one scope and puts the old values back.
class EnvironmentScope {
public:
    void Set(const char* name, const char* value)
    {
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvironmentScope()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PrivateFolderParents, TmpdirThenTmpThenRuntimeThenCache)
{
    struct Case {
        const char *tmpdir, *runtime, *cache, *home;
        std::vector<std::string> parents;
    };
    // clang-format off
    const Case cases[] = {
        {"/t", "/run/user/5", "/c", "/h", {"/t", "/tmp", "/run/user/5", "/c"}},
        {nullptr, nullptr, nullptr, "/h", {"/tmp", "/h/.cache"}},
        {"", "", "", "/h/", {"/tmp", "/h/.cache"}},
        {nullptr, nullptr, nullptr, nullptr, {"/tmp"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        EnvironmentScope environment;
        environment.Set("TMPDIR", c.tmpdir);
        environment.Set("XDG_RUNTIME_DIR", c.runtime);
        environment.Set("XDG_CACHE_HOME", c.cache);
        environment.Set("HOME", c.home);
        EXPECT_EQ(PrivateFolderParents(), c.parents) << (c.tmpdir ? c.tmpdir : "(unset)");
    }
}

}  // namespace
