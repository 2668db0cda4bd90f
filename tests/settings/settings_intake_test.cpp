/*
 * Checks how a wizard's settings are put together from the settings file beside its executable,
 * command-line parameters and built-in self-check values. Each fixture test builds a fresh folder
 * tree with a wizard folder and a current folder, calls GatherSettings with an own path and
 * parameters, and compares the filled Settings. Tables hold most cases; their rows share one
 * folder tree and one Settings object, so each row must first put both back to a known state. The
 * current folder belongs to the whole process, so the fixture changes it for each test and
 * restores it afterwards.
 */
#include "settings/settings_intake.h"

#include "scratch_folder.h"
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

namespace {

// Handed to GatherSettings as the self-check's pad address. It must come back in PadFile when
// there is neither a settings file nor a parameter, and must not show up once either exists.
constexpr const char* SelfPad = "http://127.0.0.1:1/quilvern.xml";
// The file version of the versioned test program, as text and for display.
constexpr const char* ProgramVersion = "3.1.4.27";
// Expected only where the version was read out of a program file. A version given as text, such as
// "3.2", leaves VersionDisplay empty, and so does a file that yields "0.0.0".
constexpr const char* ProgramVersionDisplay = "3.1.4 (build 27)";

// Only a dot in the file name itself counts, so the one in the folder "app.d" stays. Just the last
// extension goes: "quilvern.tar.gz" becomes "quilvern.tar.ini". A trailing dot counts as an empty
// extension, so "quilvern." does not end up with two dots.
TEST(SettingsFileBeside, ReplacesTheLastExtensionOfTheFileName)
{
    const struct {
        const char* executable;
        const char* expected;
    } cases[] = {
        {"/opt/quilvern/quilvern", "/opt/quilvern/quilvern.ini"},
        {"/opt/quilvern/quilvern.bin", "/opt/quilvern/quilvern.ini"},
        {"/opt/quilvern/quilvern.tar.gz", "/opt/quilvern/quilvern.tar.ini"},
        {"/opt/app.d/quilvern", "/opt/app.d/quilvern.ini"},
        {"/opt/app.d/quilvern.", "/opt/app.d/quilvern.ini"},
        {"quilvern.exe", "quilvern.ini"},
        {"quilvern", "quilvern.ini"},
    };
    for (const auto& c : cases) EXPECT_EQ(SettingsFileBeside(c.executable), c.expected) << c.executable;
}

// The wizard lives in <base>/wizard as "quilvern", a copy of the versioned
// test program; the tests run with <base>/work as the current folder.
class GatherSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // With an empty path the folders below would become "/wizard" and "/work" at the root of
        // the file system. A failed ASSERT leaves SetUp, and GoogleTest then skips the test body.
        ASSERT_FALSE(base.Path().empty());
        wizard = base.Path() + "/wizard";
        work = base.Path() + "/work";
        fs::create_directories(wizard);
        fs::create_directories(work);
        fs::copy_file(VERSIONED_PROGRAM, wizard + "/quilvern");
        // Exists in the wizard folder and not in the current one, so "-v:tool" can yield a program
        // version only through the lookup beside the wizard.
        fs::copy_file(VERSIONED_PROGRAM, wizard + "/tool");

        // Sets all five ordinary values, each different from those in BesideSettings, so a result
        // shows which file it came from.
        base.Write("work/local.ini", "[Quilvern]\nAppName=Local\nVersion=2.0\nPadFile=http://127.0.0.1/local.xml\n"
                                     "Remarks=local remarks\nSilent=1\n");
        // Leaves out AppName, Remarks and Silent on purpose, to show that a file named with "-f:"
        // also resets the values it lacks.
        base.Write("work/noname.ini", "[Quilvern]\nVersion=2.5\nPadFile=http://127.0.0.1/noname.xml\n");
        // Lies only in the wizard folder. Its Version names a program, which shows that a version
        // from a file is looked up just like one from "-v:".
        base.Write("wizard/named.ini", "[Quilvern]\nAppName=Named\nVersion=tool\nPadFile=http://127.0.0.1/named.xml\n");
        // The same file name in both folders; AppName tells which of the two was read.
        base.Write("work/shared.ini", "[Quilvern]\nAppName=Shared here\n");
        base.Write("wizard/shared.ini", "[Quilvern]\nAppName=Shared beside wizard\n");
        // A folder with the name of a settings file. A lookup that asked only whether the name
        // exists would stop here and miss the real file beside the wizard.
        fs::create_directory(work + "/folder.ini");
        base.Write("wizard/folder.ini", "[Quilvern]\nAppName=Behind a folder\n");
        base.Write("work/plain.txt", "no version information here\n");

        // Given a null buffer, getcwd allocates one itself, which is why it is freed below. The
        // old folder must be saved before chdir, or TearDown could not return to it.
        char* current = getcwd(nullptr, 0);
        ASSERT_NE(current, nullptr);
        previousFolder = current;
        free(current);
        ASSERT_EQ(chdir(work.c_str()), 0);
    }
    // GoogleTest calls this even after a failed ASSERT, and before the fixture's members are
    // destroyed, so the process has left the scratch folder by the time base goes away.
    void TearDown() override { EXPECT_EQ(chdir(previousFolder.c_str()), 0); }

    // Places "@work@" and "@wizard@" in a parameter.
    std::string Expand(std::string text) const
    {
        // The first pair names its type so that the list's element type can be deduced; the second
        // is a bare brace list and relies on it.
        for (const auto& [mark, folder] : {std::pair{std::string("@work@"), work}, {std::string("@wizard@"), wizard}}) {
            // Each search starts again at the front, so the loop ends only if a folder's path does
            // not contain its own mark. "-f:@work@/local.ini" becomes "-f:", the work folder's
            // path and "/local.ini".
            for (auto at = text.find(mark); at != std::string::npos; at = text.find(mark))
                text.replace(at, mark.size(), folder);
        }
        return text;
    }

    ScratchFolder base{"quilvern-settings"};
    std::string wizard;
    std::string work;
    std::string previousFolder;
    Settings settings;
};

// Complete on its own. Silent=0 is written out so that a row with "-s" shows the option overriding
// a value the file really sets.
constexpr const char* BesideSettings =
    "[Quilvern]\nAppName=Beside\nVersion=1.0\nPadFile=http://127.0.0.1/beside.xml\nRemarks=beside remarks\nSilent=0\n";

// Rows are filled by position, so a new member must go in at the same place in every row. complete
// is the expected return value; in the table it is true exactly where appName, version and padFile
// are all non-empty.
struct PrecedenceCase {
    const char* what;
    const char* besideSettings;  // the settings file beside the wizard; none when null
    std::vector<std::string> parameters;
    const char* iniFile;
    const char* appName;
    const char* version;
    const char* padFile;
    const char* remarks;
    bool silent;
    const char* versionDisplay;
    bool complete;
};

// Parameters take effect from left to right, and "-f:" replaces the ordinary values at its place
// in that order. "-s" then "-f:noname.ini" ends with Silent false, as the file lacks it; the other
// way round ends with true. A file that is not found resets nothing.
TEST_F(GatherSettingsTest, OptionsAndSettingsFilesInPrecedence)
{
    // Null means no file beside the wizard, while "" means an empty one. The two differ: without a
    // file the self-check values apply, with an empty file nothing does.
    const char* const none = nullptr;
    // clang-format off
    const PrecedenceCase cases[] = {
        {"no settings at all: the self-check", none, {},
         "", "Quilvern", ProgramVersion, SelfPad, "", false, ProgramVersionDisplay, true},
        {"settings file beside the wizard", BesideSettings, {},
         "", "Beside", "1.0", "http://127.0.0.1/beside.xml", "beside remarks", false, "", true},
        {"an empty file beside the wizard gives no defaults", "", {},
         "", "", "", "", "", false, "", false},
        {"any parameter stops the defaults", none, {"-r:note"},
         "", "", "", "", "note", false, "", false},
        {"even one that matches no option", none, {"--help"},
         "", "", "", "", "", false, "", false},
        {"options alone", none, {"-a:Text Tool", "-v:3.2", "-p:http://127.0.0.1/pad.xml"},
         "", "Text Tool", "3.2", "http://127.0.0.1/pad.xml", "", false, "", true},
        {"-f: found nowhere reads nothing, other options apply", none,
         {"-a:Text Tool", "-f:missing.ini", "-v:3.2", "-p:http://127.0.0.1/pad.xml"},
         "missing.ini", "Text Tool", "3.2", "http://127.0.0.1/pad.xml", "", false, "", true},
        {"-a: then -f: takes the name from the file", none, {"-a:Text Tool", "-f:local.ini"},
         "local.ini", "Local", "2.0", "http://127.0.0.1/local.xml", "local remarks", true, "", true},
        {"-a: then -f: lacking AppName empties the name", none, {"-a:Text Tool", "-f:noname.ini"},
         "noname.ini", "", "2.5", "http://127.0.0.1/noname.xml", "", false, "", false},
        {"-f: then -a: keeps the option's name", none, {"-f:local.ini", "-a:Text Tool"},
         "local.ini", "Text Tool", "2.0", "http://127.0.0.1/local.xml", "local remarks", true, "", true},
        {"-f: found in the wizard's folder", none, {"-f:named.ini"},
         "named.ini", "Named", ProgramVersion, "http://127.0.0.1/named.xml", "", false, ProgramVersionDisplay, true},
        {"-f: in the current folder first", none, {"-f:shared.ini"},
         "shared.ini", "Shared here", "", "", "", false, "", false},
        {"-f: a folder in the current folder is no file", none, {"-f:folder.ini"},
         "folder.ini", "Behind a folder", "", "", "", false, "", false},
        {"-f: with a full path", none, {"-f:@work@/local.ini"},
         "@work@/local.ini", "Local", "2.0", "http://127.0.0.1/local.xml", "local remarks", true, "", true},
        {"-f: overrides the file beside the wizard", BesideSettings, {"-f:noname.ini"},
         "noname.ini", "", "2.5", "http://127.0.0.1/noname.xml", "", false, "", false},
        {"options override the file beside the wizard", BesideSettings, {"-a:Other", "-s"},
         "", "Other", "1.0", "http://127.0.0.1/beside.xml", "beside remarks", true, "", true},
        {"later options override earlier ones", none, {"-a:First", "-v:1", "-a:Second", "-v:2", "-p:P"},
         "", "Second", "2", "P", "", false, "", true},
        {"-v: naming a program in the wizard's folder", none, {"-a:A", "-v:tool", "-p:P"},
         "", "A", ProgramVersion, "P", "", false, ProgramVersionDisplay, true},
        {"-v: with a full path", none, {"-a:A", "-v:@wizard@/tool", "-p:P"},
         "", "A", ProgramVersion, "P", "", false, ProgramVersionDisplay, true},
        {"-v: naming a file without version information", none, {"-a:A", "-v:plain.txt", "-p:P"},
         "", "A", "0.0.0", "P", "", false, "", true},
        {"-v: naming a folder keeps the text", none, {"-a:A", "-v:@wizard@", "-p:P"},
         "", "A", "@wizard@", "P", "", false, "", true},
        {"-sneaky is silent", none, {"-sneaky"}, "", "", "", "", "", true, "", false},
        {"-Silent is silent", none, {"-Silent"}, "", "", "", "", "", true, "", false},
        {"-S is silent", none, {"-S"}, "", "", "", "", "", true, "", false},
        {"-s before a file lacking Silent", none, {"-s", "-f:noname.ini"},
         "noname.ini", "", "2.5", "http://127.0.0.1/noname.xml", "", false, "", false},
        {"-s after it", none, {"-f:noname.ini", "-s"},
         "noname.ini", "", "2.5", "http://127.0.0.1/noname.xml", "", true, "", false},
        {"upper-case option forms, values keep their case", none,
         {"-A:Text TOOL", "-V:4.5b", "-P:HTTP://127.0.0.1/Pad.XML", "-R:Run <B>Setup</B>"},
         "", "Text TOOL", "4.5b", "HTTP://127.0.0.1/Pad.XML", "Run <B>Setup</B>", false, "", true},
        {"upper-case -F:", none, {"-F:local.ini"},
         "local.ini", "Local", "2.0", "http://127.0.0.1/local.xml", "local remarks", true, "", true},
        {"empty values", none, {"-a:", "-v:", "-p:", "-r:", "-f:"},
         "", "", "", "", "", false, "", false},
        {"an empty value overrides the file beside the wizard", BesideSettings, {"-a:"},
         "", "", "1.0", "http://127.0.0.1/beside.xml", "beside remarks", false, "", false},
        {"look-alikes are ignored", BesideSettings, {"-a", "-f", "a:X", "--a:X", "-x:1", "", "/s"},
         "", "Beside", "1.0", "http://127.0.0.1/beside.xml", "beside remarks", false, "", true},
    };
    // clang-format on

    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings = Settings{};
        const std::string besideFile = wizard + "/quilvern.ini";
        // Rows share one folder tree, so a file left by the row before would supply its values
        // here. Removing a file that is not there is no error.
        fs::remove(besideFile);
        if (c.besideSettings) base.Write("wizard/quilvern.ini", c.besideSettings);

        SettingsSources sources{wizard + "/quilvern", {}, SelfPad};
        for (const auto& parameter : c.parameters) sources.Parameters.push_back(Expand(parameter));

        EXPECT_EQ(GatherSettings(sources, settings), c.complete);
        // IniFile holds the name as given after "-f:", not the place where it was found:
        // "named.ini" stays so although it lies beside the wizard, and "missing.ini" is kept too.
        // The file beside the wizard leaves it empty.
        EXPECT_EQ(settings.IniFile, Expand(c.iniFile));
        EXPECT_EQ(settings.AppName, c.appName);
        EXPECT_EQ(settings.Version, Expand(c.version));
        EXPECT_EQ(settings.PadFile, c.padFile);
        EXPECT_EQ(settings.Remarks, c.remarks);
        EXPECT_EQ(settings.Silent, c.silent);
        EXPECT_EQ(settings.VersionDisplay, c.versionDisplay);
    }
}

// The key comes only from what the author ships: a settings file, or the
// build for the self-check; no option sets it, and a file named with "-f:"
// neither clears nor replaces one: it may only add a key where none is.
TEST_F(GatherSettingsTest, ThePublicKeyComesFromSettingsFilesOrTheBuild)
{
    const std::string keyed = "[Quilvern]\nAppName=Beside\nVersion=1.0\nPadFile=http://127.0.0.1/beside.xml\n"
                              "PublicKey=beside key\n";
    base.Write("work/other-key.ini", "[Quilvern]\nPublicKey=named key\n");
    struct Row {
        const char* what;
        std::string beside;  // "" none
        std::vector<std::string> parameters;
        std::string key;
        std::string origin;
    };
    // clang-format off
    const Row rows[] = {
        {"the self-check takes the build's key", "", {}, "self key", "built-in self-check"},
        {"the file beside the wizard", keyed, {}, "beside key", "settings file @wizard@/quilvern.ini"},
        {"options leave the file's key", keyed, {"-p:http://127.0.0.1/other.xml", "-a:Other", "-s"}, "beside key",
         "settings file @wizard@/quilvern.ini"},
        {"a named file without a key leaves it", keyed, {"-f:local.ini"}, "beside key",
         "settings file @wizard@/quilvern.ini"},
        {"a named file that is no file leaves it", keyed, {"-f:/dev/null"}, "beside key",
         "settings file @wizard@/quilvern.ini"},
        {"a named file with another key leaves it", keyed, {"-f:other-key.ini"}, "beside key",
         "settings file @wizard@/quilvern.ini"},
        {"a named file sets one where none is", "", {"-a:A", "-f:other-key.ini"}, "named key",
         "settings file @work@/other-key.ini"},
        {"a later named file leaves it then", "", {"-a:A", "-f:other-key.ini", "-f:local.ini"}, "named key",
         "settings file @work@/other-key.ini"},
        {"options alone never have one", "", {"-a:A", "-v:1", "-p:http://127.0.0.1/pad.xml"}, "", "not set"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        settings = Settings{};
        fs::remove(wizard + "/quilvern.ini");
        if (!row.beside.empty()) base.Write("wizard/quilvern.ini", row.beside);
        // Every row offers the build's key, so the rows that expect another key or none also show
        // that it does not leak out of the self-check. Parameters go in unexpanded, since no row
        // here has a mark in them.
        SettingsSources sources{wizard + "/quilvern", row.parameters, SelfPad, "self key"};
        SettingsOrigins origins;
        GatherSettings(sources, settings, &origins);
        EXPECT_EQ(settings.PublicKey, row.key);
        // The origin names the file by its full path, even when "-f:" gave just a name to be found
        // in the current folder.
        EXPECT_EQ(origins.PublicKey, Expand(row.origin));
    }
}

// LegacySignatures loosens the check: only the file beside the wizard sets
// it. MaxSignatureAge, like the key, a named file may add where none is.
TEST_F(GatherSettingsTest, TheSignatureRulesComeFromBesideTheWizard)
{
    const std::string beside = "[Quilvern]\nAppName=Beside\nVersion=1.0\nPadFile=http://127.0.0.1/beside.xml\n"
                               "PublicKey=beside key\nLegacySignatures=1\nMaxSignatureAge=30\n";
    // Ends with a line break, so a row can append another key to the same section, as the one with
    // "MaxSignatureAge=-5" does.
    const std::string plain = "[Quilvern]\nAppName=Beside\nVersion=1.0\nPadFile=http://127.0.0.1/beside.xml\n";
    // Used with both files beside the wizard: over one that has the rules it changes nothing, over
    // the plain one it adds the age of 9999 but not the legacy permission.
    base.Write("work/loose.ini", "[Quilvern]\nLegacySignatures=1\nMaxSignatureAge=9999\n");
    base.Write("work/clearing.ini", "[Quilvern]\nLegacySignatures=0\nMaxSignatureAge=0\n");
    struct Row {
        const char* what;
        std::string beside;
        std::vector<std::string> parameters;
        bool legacy;
        long maxAge;
    };
    // clang-format off
    const Row rows[] = {
        {"beside the wizard", beside, {}, true, 30},
        {"a named file neither clears", beside, {"-f:clearing.ini"}, true, 30},
        {"nor replaces", beside, {"-f:loose.ini"}, true, 30},
        {"a named file never allows legacy signatures", plain, {"-f:loose.ini"}, false, 9999},
        {"an age that is no number of days is none", plain + "MaxSignatureAge=-5\n", {}, false, 0},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        settings = Settings{};
        // No removal first, because every row has a file here; this relies on Write replacing the
        // previous content.
        base.Write("wizard/quilvern.ini", row.beside);
        GatherSettings({wizard + "/quilvern", row.parameters, SelfPad, "self key"}, settings);
        EXPECT_EQ(settings.LegacySignatures, row.legacy);
        EXPECT_EQ(settings.MaxSignatureAgeDays, row.maxAge);
    }
}

TEST_F(GatherSettingsTest, TheSettingsFileBesideAProgramWithAnExtension)
{
    fs::copy_file(VERSIONED_PROGRAM, wizard + "/quilvern.bin");
    base.Write("wizard/quilvern.ini", BesideSettings);
    // True only if "quilvern.ini" was found, not "quilvern.bin.ini": without it the name would be
    // the self-check's "Quilvern".
    EXPECT_TRUE(GatherSettings({wizard + "/quilvern.bin", {}, SelfPad}, settings));
    EXPECT_EQ(settings.AppName, "Beside");
}

TEST_F(GatherSettingsTest, WithoutAKnownOwnPathOnlyOptionsCount)
{
    // No own path: no file beside it, no version for the self-check.
    EXPECT_FALSE(GatherSettings({"", {}, SelfPad}, settings));
    // The self-check name still applies without an own path; the result is false because the
    // version stays empty.
    EXPECT_EQ(settings.AppName, "Quilvern");
    EXPECT_EQ(settings.Version, "");

    settings = Settings{};
    // The current folder is searched even when the wizard's folder is unknown, so the relative
    // name still leads to work/local.ini.
    EXPECT_TRUE(GatherSettings({"", {"-f:local.ini"}, SelfPad}, settings));
    EXPECT_EQ(settings.AppName, "Local");
}

TEST_F(GatherSettingsTest, AVersionNamingAFileAtTheWizardsFolderRootIsNotReRooted)
{
    // "/tool" does not exist; it must not be taken as <wizard folder>/tool.
    EXPECT_TRUE(GatherSettings({wizard + "/quilvern", {"-a:A", "-v:/tool", "-p:P"}, SelfPad}, settings));
    EXPECT_EQ(settings.Version, "/tool");
}

}  // namespace
