// The toolkit is loaded with the wizard's window only: which libraries the
// real binary loads, seen through the dynamic loader's own log, what it
// does when its window module is missing, and what the module exports.
#include "child_process.h"
#include "files/file_descriptor.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "steps/exit_code.h"

#include <fcntl.h>
#include <gelf.h>
#include <gtest/gtest.h>
#include <libelf.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using quilvern::ExitCode;
using quilvern::ProcessStatus;
namespace fs = std::filesystem;

namespace {

class WindowModuleProcessTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server.Listening()); }

    void ServePad(const std::string& version)
    {
        server.Put("/pad.xml", "<XML_DIZ_INFO><Program_Version>" + version +
                                   "</Program_Version><Primary_Download_URL>" + server.Url("/files/app-2.0.zip") +
                                   "</Primary_Download_URL></XML_DIZ_INFO>");
    }

    std::vector<std::string> Check(const std::string& program, bool silent) const
    {
        std::vector<std::string> argv = {program, "-a:Sample App", "-v:1.0", "-p:" + server.Url("/pad.xml")};
        if (silent) argv.emplace_back("-s");
        return argv;
    }

    ChildProcess::Options Options(std::vector<std::string> argv) const
    {
        ChildProcess::Options options;
        options.argv = std::move(argv);
        options.env = {{"QT_QPA_PLATFORM", "offscreen"},
                       {"TMPDIR", root},
                       {"XDG_RUNTIME_DIR", root},
                       {"QUILVERN_DEBUG", std::nullopt},
                       {"LD_DEBUG", std::nullopt}};
        options.workingFolder = root;
        options.stdoutFile = root + "/out.txt";
        options.stderrFile = root + "/err.txt";
        return options;
    }

    // The dynamic loader writes every library it loads, at start and by
    // dlopen, to <prefix>.<pid>.
    static void LogLibraries(ChildProcess::Options& options, const std::string& prefix)
    {
        options.env.push_back({"LD_DEBUG", "libs"});
        options.env.push_back({"LD_DEBUG_OUTPUT", prefix});
    }

    // Whether the loader ran the initialisation of a library whose path ends in `name`.
    static bool Initialized(const std::string& log, const std::string& name)
    {
        for (std::size_t at = log.find("calling init: "); at != std::string::npos;
             at = log.find("calling init: ", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            if (line.size() >= name.size() && line.compare(line.size() - name.size(), name.size(), name) == 0)
                return true;
        }
        return false;
    }

    // The loader's log once the window module is initialised (or after 30 s);
    // the wizard is still running then, waiting for the user.
    static std::string LogOnceTheModuleIsUp(ChildProcess& child, const std::string& prefix)
    {
        const std::string path = prefix + "." + std::to_string(child.Pid());
        const auto until = std::chrono::steady_clock::now() + 30s;
        std::string log;
        std::optional<int> status;
        do {
            std::this_thread::sleep_for(50ms);
            log = fs::exists(path) ? ReadWholeFile(path) : std::string();
            status = child.Wait(0ms);
        } while (!status && !Initialized(log, "/quilvern-window.so") && std::chrono::steady_clock::now() < until);
        EXPECT_FALSE(status) << "the window is due: the wizard waits for the user";
        return log;
    }

    FileServer server;
    ScratchFolder scratch{"quilvern-module"};
    const std::string root = scratch.Path();
};

TEST_F(WindowModuleProcessTest, OnlyAWindowThatAppearsLoadsTheToolkit)
{
    // Up to date: the whole check runs, and no Qt library is ever loaded.
    ServePad("1.0");
    auto options = Options(Check(QUILVERN_BINARY, true));
    LogLibraries(options, root + "/silent");
    std::string log;
    {
        ChildProcess child(options);
        EXPECT_EQ(child.Wait(20s), ProcessStatus(ExitCode::Done));
        log = ReadWholeFile(root + "/silent." + std::to_string(child.Pid()));
    }
    EXPECT_EQ(server.Hits("/pad.xml"), 1);
    // The log is real: the transfer library is in it.
    EXPECT_NE(log.find("libcurl"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("libQt6"), std::string::npos) << "a silent up-to-date check loaded Qt";
    EXPECT_EQ(log.find("quilvern-window"), std::string::npos);

    // An update: the window appears, and with it the module and Qt.
    ServePad("2.0");
    options = Options(Check(QUILVERN_BINARY, true));
    LogLibraries(options, root + "/window");
    {
        ChildProcess child(options);
        log = LogOnceTheModuleIsUp(child, root + "/window");
    }
    EXPECT_TRUE(Initialized(log, "/quilvern-window.so")) << log.substr(0, 2000);
    EXPECT_TRUE(Initialized(log, "/libQt6Widgets.so.6"));
}

// The welcome page comes up without libcurl and its libraries: they are
// loaded when the first transfer needs them (the silent check above does).
TEST_F(WindowModuleProcessTest, TheWelcomePageLoadsNoTransferLibrary)
{
    ServePad("2.0");
    auto options = Options(Check(QUILVERN_BINARY, false));
    LogLibraries(options, root + "/welcome");
    std::string log;
    {
        ChildProcess child(options);
        log = LogOnceTheModuleIsUp(child, root + "/welcome");
        // The window is built and shown within this time; nothing else runs
        // until the user clicks Next.
        std::this_thread::sleep_for(300ms);
        log = ReadWholeFile(root + "/welcome." + std::to_string(child.Pid()));
    }
    EXPECT_TRUE(Initialized(log, "/quilvern-window.so")) << log.substr(0, 2000);
    EXPECT_EQ(log.find("libcurl"), std::string::npos) << "the welcome page loaded libcurl";
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

TEST_F(WindowModuleProcessTest, WithoutItsWindowModuleTheWizardActsAsWithoutADisplay)
{
    // A copy of the executable without the module beside it.
    fs::create_directories(root + "/bin");
    const std::string copy = root + "/bin/quilvern";
    fs::copy_file(QUILVERN_BINARY, copy);
    struct Case {
        const char* name;
        bool silent;
        const char* version;
        int status;
        std::vector<std::string> said;
        int padFetches;
    };
    // clang-format off
    const Case cases[] = {
        {"up to date, silent", true, "1.0", 0, {}, 1},
        {"update, silent", true, "2.0", 1, {"cannot be loaded", "version 2.0 is available"}, 1},
        {"window", false, "1.0", 2, {"cannot be loaded"}, 0},
    };
    // clang-format on
    int fetches = 0;
    for (const Case& c : cases) {
        ServePad(c.version);
        const auto options = Options(Check(copy, c.silent));
        std::optional<int> status;
        {
            ChildProcess child(options);
            status = child.Wait(20s);
        }
        const std::string err = ReadWholeFile(options.stderrFile);
        EXPECT_EQ(status, c.status) << c.name << ": " << err;
        EXPECT_EQ(ReadWholeFile(options.stdoutFile), "") << c.name;
        for (const auto& part : c.said) EXPECT_NE(err.find(part), std::string::npos) << c.name << ": " << err;
        if (!c.said.empty()) {
            // The loader's own reason, naming where the module was looked for.
            EXPECT_NE(err.find(std::string("/bin/") + QUILVERN_WINDOW_MODULE), std::string::npos)
                << c.name << ": " << err;
            EXPECT_NE(err.find("No such file"), std::string::npos) << c.name << ": " << err;
        } else {
            EXPECT_EQ(err, "") << c.name;
        }
        fetches += c.padFetches;
        EXPECT_EQ(server.Hits("/pad.xml"), fetches) << c.name;
    }
}

// The global and weak names of an ELF file's dynamic symbol table: the
// ones it defines (exports) and the ones it needs from others.
struct DynamicSymbols {
    std::set<std::string> Defined;
    std::set<std::string> Needed;
};

DynamicSymbols ReadDynamicSymbols(const std::string& path)
{
    DynamicSymbols symbols;
    elf_version(EV_CURRENT);
    const quilvern::FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    Elf* elf = file.Valid() ? elf_begin(file.Get(), ELF_C_READ, nullptr) : nullptr;
    if (!elf) {
        ADD_FAILURE() << "cannot read " << path;
        return symbols;
    }
    for (Elf_Scn* section = elf_nextscn(elf, nullptr); section; section = elf_nextscn(elf, section)) {
        GElf_Shdr header{};
        if (!gelf_getshdr(section, &header) || header.sh_type != SHT_DYNSYM || header.sh_entsize == 0) continue;
        Elf_Data* data = elf_getdata(section, nullptr);
        for (std::size_t i = 0; data && i < header.sh_size / header.sh_entsize; ++i) {
            GElf_Sym symbol{};
            if (!gelf_getsym(data, static_cast<int>(i), &symbol)) continue;
            const int binding = GELF_ST_BIND(symbol.st_info);
            if (binding != STB_GLOBAL && binding != STB_WEAK) continue;
            const char* name = elf_strptr(elf, header.sh_link, symbol.st_name);
            if (!name || !*name) continue;
            (symbol.st_shndx == SHN_UNDEF ? symbols.Needed : symbols.Defined).insert(name);
        }
    }
    elf_end(elf);
    return symbols;
}

// The module exports its entry point and nothing else, so that loading it
// binds nothing of its own by name; and it has no core of its own: what it
// needs of the steps, the record and the page is the executable's, which
// exports it.
TEST(WindowModuleSymbols, TheModuleExportsItsEntryPointOnlyAndTakesTheCoreFromTheExecutable)
{
    const std::string modulePath = (fs::path(QUILVERN_BINARY).parent_path() / QUILVERN_WINDOW_MODULE).string();
    const DynamicSymbols module = ReadDynamicSymbols(modulePath);
    EXPECT_EQ(module.Defined, std::set<std::string>{"QuilvernOpenWindow"});

    const DynamicSymbols executable = ReadDynamicSymbols(QUILVERN_BINARY);
    std::vector<std::string> fromCore;
    for (const std::string& name : module.Needed)
        if (name.starts_with("_ZN8quilvern") || name.starts_with("_ZNK8quilvern")) fromCore.push_back(name);
    EXPECT_FALSE(fromCore.empty()) << "the module uses the core";
    for (const std::string& name : fromCore) EXPECT_EQ(executable.Defined.count(name), 1u) << name;
}

}  // namespace
