// The real quilvern-padcheck binary, the way an author or a release
// pipeline runs it: statuses, output, and bad input that must neither crash
// nor hang it nor fill its memory.
#include "loopback_server.h"
#include "minisign_tool.h"
#include "scratch_folder.h"
#include "tested_binary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// What one run of the tool left behind, filled in by Tool() once the child has been reaped. An
// empty Status compares unequal to a number, so a check such as EXPECT_EQ(run.Status, 2) fails for
// a hang or a crash just as it does for a wrong exit code.
struct ToolRun {
    std::optional<int> Status;  // none: killed after the wait, or ended by a signal
    std::string Out;
    std::string Err;
    // Peak resident memory of the child, taken from the usage that wait4 reports; Linux counts it
    // in kilobytes, the unit of MemoryBoundKb.
    long MaxRssKb = 0;
    // Wall time from just before the fork until the child was reaped. It includes up to one
    // polling pause of about 10 ms, so it suits bounds in seconds, not fine timing.
    std::chrono::milliseconds Took{0};
};

// gtest builds a new fixture object for each test, so files written by one test are not seen by
// the next. Within one test the runs share the scratch folder, which lets a test write a PAD file
// and then run the tool on it several times.
class PadCheckTool : public ::testing::Test {
protected:
    // Forks, points the child's output at two files and starts the tool, then polls until it exits
    // or the wait is over. Files rather than pipes mean that a tool printing a lot cannot block on
    // a full pipe while the parent is only polling. The call returns after the child is gone, so a
    // test that wants to watch a running tool has to call it from another thread.
    ToolRun Tool(const std::vector<std::string>& arguments, std::vector<std::pair<std::string, std::string>> env = {},
                 std::chrono::milliseconds wait = 60s)
    {
        // The names are the same for each call and the child truncates the files. Earlier results
        // survive because ToolRun holds copies of the text, but two calls in one test must not
        // overlap.
        const std::string out = scratch.File("stdout");
        const std::string err = scratch.File("stderr");
        // QUILVERN_TEST_PADCHECK_BINARY names another build of the tool.
        std::string program = TestedProgram("QUILVERN_TEST_PADCHECK_BINARY", QUILVERN_PADCHECK_BINARY);
        const auto start = std::chrono::steady_clock::now();
        const pid_t child = fork();
        if (child == 0) {
            // Set before the caller's pairs, and both overwrite what is there, so a test that
            // passes its own TMPDIR wins over this one. The changes are made after the fork and
            // leave the test process's environment alone.
            setenv("TMPDIR", scratch.Path().c_str(), 1);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            // _exit ends the child without running the exit handlers or flushing the stdio buffers
            // it inherited from the test process. The tests expect 0, 1 or 2, so 127 stands out as
            // a tool that could not be started.
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0) _exit(127);
            // argv[0] is the program's path, the arguments follow, and the closing null pointer is
            // what execv needs to find the end. The pointers refer to strings that live until the
            // new program replaces this one, and execv does not write to them.
            std::vector<char*> argv{program.data()};
            for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            // Reached only if execv failed, since on success it does not return. Without this line
            // the child would go on as a second copy of the test process.
            _exit(127);
        }
        ToolRun run;
        int status = 0;
        struct rusage usage {};
        bool ended = false;
        // WNOHANG makes wait4 return 0 at once while the child runs, so the loop can watch the
        // clock as well. When it returns the child's id, the status and the usage are both filled
        // in.
        while (std::chrono::steady_clock::now() - start < wait) {
            if (wait4(child, &status, WNOHANG, &usage) == child) {
                ended = true;
                break;
            }
            std::this_thread::sleep_for(10ms);
        }
        // The wait ran out. SIGKILL cannot be caught or ignored, so the blocking wait4 after it
        // ends soon; it is needed to reap the child and to get its memory use. Status stays empty.
        if (!ended) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        } else if (WIFEXITED(status)) {
            // A child ended by a signal, such as a failed assertion's SIGABRT, does not come here,
            // and its Status stays empty like that of one killed for taking too long.
            run.Status = WEXITSTATUS(status);
        }
        run.Took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
        run.MaxRssKb = usage.ru_maxrss;
        // Read after the child has been reaped, so nothing it writes can come later. Both files
        // are there even for a silent tool, because the child creates them before it starts the
        // program.
        run.Out = ReadWholeFile(out);
        run.Err = ReadWholeFile(err);
        return run;
    }

    static std::string Fixture(const char* name) { return std::string(QUILVERN_PAD_FIXTURES) + "/" + name; }

    // The PAD file for runs that should raise no warning: a later test expects status 0 for it
    // even with --strict. An element added here that draws a warning would break that test, and
    // the version 2.0 is compared in several others.
    static std::string GoodPad()
    {
        return "<XML_DIZ_INFO>\r\n<Program_Version>2.0</Program_Version>\r\n"
               "<Primary_Download_URL>https://dl.example.test/tool-2.0.zip</Primary_Download_URL>\r\n"
               "<Application_Info_URL>https://www.example.test/</Application_Info_URL>\r\n</XML_DIZ_INFO>\r\n";
    }

    // The folder for the PAD files, the captured output and, unless a test says otherwise, the
    // tool's TMPDIR.
    ScratchFolder scratch{"quilvern-padcheck-test"};
};

// A few hundred MB leaves room for the sanitizers' own shadow memory; a tool
// that read a 16 MiB file whole several times over would still pass, one that
// followed /dev/zero or an endless answer would not.
constexpr long MemoryBoundKb = 400 * 1024;

TEST_F(PadCheckTool, FixturesGiveTheirStatusesAndValues)
{
    // The file offers 2.4.1 beta and 2.4 is installed, so the comparison must come out as newer.
    // An empty Err shows that a good run writes nothing to the error stream.
    ToolRun run = Tool({Fixture("full_crlf_bom.xml"), "--installed", "2.4"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    EXPECT_NE(run.Out.find("Program_Version         \"2.4.1 beta\""), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Installed \"2.4\": newer: the wizard offers the update"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("Release date shown      2008-02-09"), std::string::npos) << run.Out;
    EXPECT_EQ(run.Err, "");

    // The installed version now equals the offered one. The blank in it needs no quoting, because
    // execv passes the argument on whole, without a shell.
    run = Tool({Fixture("full_crlf_bom.xml"), "--installed=2.4.1 beta"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("not newer: up to date"), std::string::npos) << run.Out;
    // The "=" form gives the same version, "=" not part of it.
    run = Tool({Fixture("full_crlf_bom.xml"), "--installed=2.4"});
    EXPECT_NE(run.Out.find("Installed \"2.4\": newer: the wizard offers the update"), std::string::npos) << run.Out;

    // Status 1 means that the file was read but the wizard would stop on it; status 2 is kept for
    // input that could not be read and for wrong usage. An empty address element counts as one
    // that was not recognised.
    run = Tool({Fixture("empty_elements.xml")});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("The wizard says: \"The PAD file with update information lacks essential information. "
                           "Please contact the author.\""),
              std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("line 27: tag-not-recognised (Primary_Download_URL)"), std::string::npos) << run.Out;

    // The JSON output is parsed from the whole of Out, so a stray line before or after it would
    // make the parse throw and fail the test.
    run = Tool({Fixture("padded_values.xml"), "--json"});
    EXPECT_EQ(run.Status, 0);
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["status"], 0);
    EXPECT_EQ(json["values"]["Program_Version"], "1.0");
    EXPECT_EQ(json["values"]["Program_Change_Info"], "Caf\xC3\xA9 edition");
    EXPECT_EQ(json["UpdateFileName"], "");
    // There is at least one warning here although the status above is 0: warnings alone do not
    // change the status unless --strict is given.
    EXPECT_GE(json["warnings"].size(), 1u);
}

// A release script fails on warnings the wizard itself goes on past: an
// update saved under a script's name, an entity left in the address.
TEST_F(PadCheckTool, StrictMakesAnyWarningStatusOne)
{
    // The address ends in get.php and holds an undecoded "&amp;", so it draws warnings, yet
    // version and address are both present and the wizard can go on.
    const std::string warned = scratch.File("warned.xml");
    WriteWholeFile(warned, "<XML_DIZ_INFO>\r\n<Program_Version>2.0</Program_Version>\r\n"
                           "<Primary_Download_URL>https://dl.example.test/get.php?id=7&amp;v=2</Primary_Download_URL>"
                           "\r\n</XML_DIZ_INFO>\r\n");
    const std::string clean = scratch.File("clean.xml");
    WriteWholeFile(clean, GoodPad());

    ToolRun run = Tool({warned});
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_NE(run.Out.find("entity-in-address"), std::string::npos) << run.Out;
    run = Tool({warned, "--strict"});
    EXPECT_EQ(run.Status, 1) << run.Out;
    // The status line gives the reason as well as the number, so that a 1 caused by warnings can
    // be told from a 1 where the wizard itself stops, as checked further down.
    EXPECT_NE(run.Out.find("Status: 1 (--strict: the wizard goes on, but there are warnings)"), std::string::npos)
        << run.Out;
    run = Tool({warned, "--strict", "--json"});
    EXPECT_EQ(run.Status, 1);
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["status"], 1);
    EXPECT_EQ(json["failedOnWarnings"], true);

    // Without warnings, and where the status is 1 or 2 already, it changes nothing.
    run = Tool({clean, "--strict", "--json"});
    EXPECT_EQ(run.Status, 0) << run.Out;
    // The field is there even when nothing failed, with the value false, so a script can read it
    // without first asking whether it exists.
    EXPECT_EQ(nlohmann::json::parse(run.Out)["failedOnWarnings"], false);
    // Here the wizard stops by itself, so the reason must stay the wizard's and not turn into the
    // one for --strict.
    run = Tool({Fixture("empty_elements.xml"), "--strict"});
    EXPECT_EQ(run.Status, 1);
    EXPECT_NE(run.Out.find("Status: 1 (the wizard stops on this PAD file)"), std::string::npos) << run.Out;
    // A file that cannot be read keeps status 2; --strict must not lower it to 1.
    EXPECT_EQ(Tool({scratch.File("missing.xml"), "--strict"}).Status, 2);

    EXPECT_NE(Tool({"--help"}).Out.find("--strict makes any warning status 1"), std::string::npos);
}

// The author sees what the wizard will make of the addresses: the web site
// without a scheme and what opens instead, the name the update is saved as.
TEST_F(PadCheckTool, SaysWhatOpensAndUnderWhichNameTheUpdateIsSaved)
{
    // The last part of the path is percent-decoded and the query is dropped: %D0%B7%D0%B0 becomes
    // the four bytes D0 B7 D0 B0, two Cyrillic letters in UTF-8, and "?source=pad" does not become
    // part of the name. The second address has no scheme, which is what the warning below is
    // about.
    const std::string pad = scratch.Write(
        "pad.xml", "<XML_DIZ_INFO>\r\n<Program_Version>2.0</Program_Version>\r\n"
                   "<Primary_Download_URL>https://dl.example.test/%D0%B7%D0%B0-2.1.tar.gz?source=pad"
                   "</Primary_Download_URL>\r\n"
                   "<Application_Info_URL>www.example.test/tool/</Application_Info_URL>\r\n</XML_DIZ_INFO>\r\n");
    const ToolRun run = Tool({pad, "--json"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["UpdateFileName"], "\xD0\xB7\xD0\xB0-2.1.tar.gz");
    // The flag is gathered over the whole list, so the test does not depend on where this warning
    // stands or on how many others there are.
    bool toldWhatOpens = false;
    for (const auto& warning : json["warnings"])
        toldWhatOpens =
            toldWhatOpens || (warning["kind"] == "address-no-scheme" &&
                              warning["message"].get<std::string>().find(
                                  "the wizard opens \"http://www.example.test/tool/\"") != std::string::npos);
    EXPECT_TRUE(toldWhatOpens) << run.Out;
}

// A name with a control, bidi or zero-width character reads as another
// ("invoice<U+202E>gpj.exe" as "invoiceexe.jpg"): the wizard does not
// download it, as for a name with "/", and the check tool says so.
TEST_F(PadCheckTool, NamesWithHiddenCharactersAreNoPlainFileNames)
{
    // Each pair is a label for the failure message and the last part of an address. The characters
    // are percent-encoded in UTF-8, so the address itself is plain ASCII and the trouble appears
    // only after decoding: %E2%80%AE is U+202E, %D8%9C is U+061C and %C2%85 is U+0085.
    const std::pair<const char*, const char*> names[] = {
        {"bidi override", "invoice%E2%80%AEgpj.exe"}, {"escape", "setup%1B.exe"},
        {"zero-width space", "set%E2%80%8Bup.exe"},   {"new line", "setup%0A.exe"},
        {"arabic letter mark", "setup%D8%9C.exe"},    {"C1 control", "setup%C2%85.exe"},
        {"byte order mark", "%EF%BB%BFsetup.exe"},    {"isolate", "setup%E2%81%A6.exe"},
    };
    for (const auto& [what, name] : names) {
        SCOPED_TRACE(what);
        const std::string pad =
            scratch.Write("pad.xml", std::string("<XML_DIZ_INFO><Program_Version>2.0</Program_Version>"
                                                 "<Primary_Download_URL>https://dl.example.test/") +
                                         name + "</Primary_Download_URL></XML_DIZ_INFO>");
        const ToolRun run = Tool({pad, "--json"});
        // The name is reported as a warning, so without --strict the status stays 0.
        EXPECT_EQ(run.Status, 0) << run.Err;
        const auto json = nlohmann::json::parse(run.Out);
        bool refused = false;
        for (const auto& warning : json["warnings"])
            refused = refused ||
                      (warning["kind"] == "file-name" &&
                       warning["message"].get<std::string>().find("is not a plain file name") != std::string::npos);
        EXPECT_TRUE(refused) << run.Out;
    }
}

TEST_F(PadCheckTool, AddressIsFetchedLikeTheWizardsPadFile)
{
    FileServer server;
    ASSERT_TRUE(server.Listening());
    server.Put("/pad.xml", GoodPad());
    // Version 1.0 is installed and the served file offers 2.0, so newer must be true. The address
    // takes the place of the file name; no option tells the tool which of the two it was given.
    ToolRun run = Tool({server.Url("/pad.xml"), "--json", "--installed", "1.0"});
    EXPECT_EQ(run.Status, 0) << run.Err;
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["values"]["Program_Version"], "2.0");
    EXPECT_EQ(json["comparison"]["newer"], true);

    // Nothing was put under this path, so the download fails. That counts as input that could not
    // be read, status 2, and the message repeats the address in full.
    run = Tool({server.Url("/missing.xml")});
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("the download of " + server.Url("/missing.xml") + " failed"), std::string::npos) << run.Err;

    // The download leaves nothing in the temporary folder.
    std::size_t left = 0;
    // Tool() made this folder the child's TMPDIR, so leftovers would show up here. starts_with
    // gives 0 or 1, which makes the sum a count; the captured stdout and stderr lie here too but
    // do not have the prefix.
    for (const auto& entry : std::filesystem::directory_iterator(scratch.Path()))
        left += entry.path().filename().string().starts_with("quilvern-padcheck-");
    EXPECT_EQ(left, 0u);
}

TEST_F(PadCheckTool, BadInputGivesAClearMessageAndStatusTwo)
{
    const std::string big = scratch.File("big.xml");
    {
        // Sparse: the size counts, not the disk.
        const int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(fd, 0);
        // 16 MiB and one byte, 16777217 in all: the smallest size that the message "larger than 16
        // MiB" fits. An off-by-one in the tool's limit would let it through.
        ASSERT_EQ(ftruncate(fd, 16 * 1024 * 1024 + 1), 0);
        close(fd);
    }
    const std::string fifo = scratch.File("pipe.xml");
    // No one opens this pipe for writing, so a tool that simply opened it for reading would block
    // for good. The check has to come from the file's type, before such an open.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(scratch.File("folder.xml"));

    // Message is the full text after the program's name. The same words are expected on the error
    // stream, compared exactly, and in the report on standard output after "Not read: ".
    const struct {
        std::string Source;
        std::string Message;
    } cases[] = {
        {big, big + " is larger than 16 MiB, the most the wizard accepts for a PAD file"},
        {scratch.File("folder.xml"), scratch.File("folder.xml") + " is a folder, not a PAD file"},
        {fifo, fifo + " is not a regular file (a pipe, device or socket): not read"},
        {"/dev/zero", "/dev/zero is not a regular file (a pipe, device or socket): not read"},
        {scratch.File("none.xml"), scratch.File("none.xml") + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        // A shorter wait than the usual 60 seconds, so that a tool hanging on the pipe or reading
        // /dev/zero without end fails here soon, with an empty Status.
        const ToolRun run = Tool({c.Source}, {}, 10s);
        EXPECT_EQ(run.Status, 2) << c.Source << " took " << run.Took.count() << " ms";
        EXPECT_EQ(run.Err, "quilvern-padcheck: " + c.Message + "\n") << c.Source;
        EXPECT_NE(run.Out.find("Not read: " + c.Message), std::string::npos) << run.Out;
        EXPECT_LT(run.MaxRssKb, MemoryBoundKb) << c.Source;
    }
    // Named by file: addresses they went to libcurl, which waited on the
    // pipe for a writer; they are read by the same rules.
    for (const std::string& address : {"file://" + fifo, std::string("file:///dev/zero"), "file://" + big}) {
        const ToolRun run = Tool({address}, {}, 10s);
        EXPECT_EQ(run.Status, 2) << address << " took " << run.Took.count() << " ms";
        // Half of the wait given above: a refusal must come at once, not after some time limit
        // inside the tool has run out.
        EXPECT_LT(run.Took, 5s) << address;
        // The reason after "failed: " is left open, as these addresses take the path of a download
        // and not the one with the messages in the table above.
        EXPECT_NE(run.Err.find("the download of " + address + " failed: "), std::string::npos) << run.Err;
    }
}

TEST_F(PadCheckTool, BinaryFileIsReadAndReportedAsNoPadFile)
{
    // The seed is fixed and the standard lays down what mt19937 yields, so the same bytes come
    // with each run. Of 262144 bytes about one in 256 is NUL, some 1024 in all, which makes the
    // warning about NUL bytes certain in practice.
    std::mt19937 random(7);
    std::string bytes(256 * 1024, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    const ToolRun run = Tool({scratch.Write("program.exe", bytes)});
    // Status 1 and not 2: the file could be read, it just holds none of the values the wizard
    // needs.
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_NE(run.Out.find("lacks essential information"), std::string::npos);
    EXPECT_NE(run.Out.find("not-text: the file holds NUL bytes"), std::string::npos) << run.Out;
    EXPECT_LT(run.MaxRssKb, MemoryBoundKb);
}

TEST_F(PadCheckTool, StallingServerEndsAtTheTimeLimit)
{
    LoopbackServer server;
    server.Http().Get("/pad.xml", [&server](const httplib::Request&, httplib::Response& response) {
        // Longer than both the tool's limit of 2 seconds and the test's wait of 30, so the answer
        // cannot arrive in time and rescue the run.
        server.PauseUnlessStopping(60s);
        response.set_content(GoodPad(), "text/xml");
    });
    ASSERT_TRUE(server.Start());
    // Three bounds in steps: the tool should give up after 2 seconds, the test accepts up to 15 on
    // a slow machine, and Tool() kills it at 30. Exit status 2 therefore shows that the tool ended
    // by itself.
    const ToolRun run = Tool({server.Url("/pad.xml")}, {{"QUILVERN_PADCHECK_TIMEOUT_SECONDS", "2"}}, 30s);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("timed out"), std::string::npos) << run.Err;
    EXPECT_LT(run.Took, 15s);
}

TEST_F(PadCheckTool, EndlessAnswerIsCutAtTheWizardsLimit)
{
    LoopbackServer server;
    server.Http().Get("/pad.xml", [](const httplib::Request&, httplib::Response& response) {
        // No Content-Length: only the write cap can stop it.
        response.set_chunked_content_provider("text/xml", [](std::size_t, httplib::DataSink& sink) {
            // One static block is sent again and again, so the server's own memory stays small.
            // The provider never says that it is done; the answer goes on until the client closes
            // the connection and write returns false.
            static const std::string block(64 * 1024, ' ');
            return sink.write(block.data(), block.size());
        });
    });
    ASSERT_TRUE(server.Start());
    const ToolRun run = Tool({server.Url("/pad.xml")}, {}, 60s);
    EXPECT_EQ(run.Status, 2);
    // The message must name the size. A time limit would end the run as well, but then the cap
    // would not have been tested.
    EXPECT_NE(run.Err.find("too large"), std::string::npos) << run.Err;
    EXPECT_LT(run.MaxRssKb, MemoryBoundKb);
}

TEST_F(PadCheckTool, HundredThousandRepeatedElements)
{
    // The good values come first and the repeats follow after the closing tag. Status 0 below
    // shows that the flood does not spoil the values the tool found.
    std::string text = GoodPad();
    for (int i = 0; i < 100000; ++i) text += "<Program_Version>" + std::to_string(i) + "</Program_Version>\n";
    // Opening tags that never close are the slow case for a careless search.
    for (int i = 0; i < 100000; ++i) text += "<Primary_Download_URL>x\n";
    const ToolRun run = Tool({scratch.Write("many.xml", text)}, {}, 60s);
    EXPECT_EQ(run.Status, 0) << run.Err;
    // Well below the wait of 60 seconds, so a search whose time grows with the square of the input
    // fails here with its time on record instead of being killed.
    EXPECT_LT(run.Took, 20s);
    EXPECT_LT(run.MaxRssKb, MemoryBoundKb);
    // The input would be good for some 200000 lines of warnings, so the tool has to sum them up.
    // The 99990 below fits 100000 warnings of one kind with ten of them written out.
    EXPECT_LT(std::count(run.Out.begin(), run.Out.end(), '\n'), 100) << run.Out.substr(0, 2000);
    EXPECT_NE(run.Out.find("99990 more warnings of this kind"), std::string::npos) << run.Out;
}

// --probe asks the download address the way the wizard would fetch it; the
// server here answers HEAD, refuses it for a script that serves only GET,
// and lacks a file.
TEST_F(PadCheckTool, ProbeAsksTheDownloadAddress)
{
    LoopbackServer server;
    std::vector<std::string> methods;
    std::mutex methodsMutex;
    const std::string body(204800, 'z');  // 200 KB
    // httplib passes HEAD requests to the handlers registered with Get, so this one handler sees
    // both methods and has to tell them apart itself.
    server.Http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        {
            // Handlers run on the server's own threads, so the list needs the lock. The block ends
            // before the answer is made, so the lock is held just for the push.
            std::lock_guard lock(methodsMutex);
            // The Range header is part of the record, so the test can tell a request for one byte,
            // "GET /get-only.zip bytes=0-0", from a download of the whole file.
            methods.push_back(request.method + " " + request.path +
                              (request.has_header("Range") ? " " + request.get_header_value("Range") : ""));
        }
        if (request.path == "/get-only.zip" && request.method == "HEAD") {
            response.status = 405;
            return;
        }
        if (request.path == "/missing.zip") {
            response.status = 404;
            return;
        }
        // httplib cuts the body to a requested range by itself and answers with a Content-Range
        // that names the full length. A request for byte 0 thus still tells the tool that the file
        // has 204800 bytes.
        response.set_content(body, "application/zip");
    });
    ASSERT_TRUE(server.Start());
    const auto pad = [&](const std::string& path, const std::string& sizeK) {
        return scratch.Write("probe.xml", "<XML_DIZ_INFO>\n<Program_Version>2.0</Program_Version>\n<File_Size_K>" +
                                              sizeK + "</File_Size_K>\n<Primary_Download_URL>" + server.Url(path) +
                                              "</Primary_Download_URL>\n</XML_DIZ_INFO>\n");
    };
    // Picks the warnings that --probe can add out of the text output and drops the rest, so the
    // table below can compare the whole list and would notice one too many.
    const auto probeWarnings = [](const std::string& out) {
        std::vector<std::string> found;
        std::size_t at = 0;
        // A warning line begins with two blanks and "line ". Starting the match at the newline
        // before it keeps the same words inside a message from counting.
        while ((at = out.find("\n  line ", at)) != std::string::npos) {
            const std::size_t end = out.find('\n', at + 1);
            // The 3 skips the newline and the two blanks, so the text begins with "line". If the
            // last line had no newline, end would be npos, substr would take the rest and the next
            // find would end the loop.
            const std::string line = out.substr(at + 3, end - at - 3);
            if (line.find("download-fails") != std::string::npos || line.find("size-differs") != std::string::npos)
                found.push_back(line);
            // Goes on at the newline that ends this line and not behind it, since the same newline
            // is the start of the match for a warning on the next line.
            at = end;
        }
        return found;
    };

    // The requests are compared in order. A HEAD that is answered is enough; after a refused one,
    // be it 405 or 404, the tool tries a GET for the first byte. For the sizes, 204800 / 1024 is
    // 200, so a stated 200 draws no warning and 150 does.
    const struct {
        const char* Path;
        const char* SizeK;
        int Status;
        std::vector<std::string> Requests;
        std::vector<std::string> Warnings;
    } cases[] = {
        {"/tool.zip", "200", 0, {"HEAD /tool.zip"}, {}},
        {"/tool.zip",
         "150",
         0,
         {"HEAD /tool.zip"},
         {"line 4: size-differs (File_Size_K): the server reports 204800 bytes (200 KB), File_Size_K says 150"}},
        {"/get-only.zip", "200", 0, {"HEAD /get-only.zip", "GET /get-only.zip bytes=0-0"}, {}},
        {"/missing.zip",
         "200",
         1,
         {"HEAD /missing.zip", "GET /missing.zip bytes=0-0"},
         {"line 4: download-fails (Primary_Download_URL): the download address \"" + server.Url("/missing.zip") +
          "\" fails: HTTP status 404"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Path);
        // The handler only appends, so without this the requests of the previous case would count
        // for this one.
        methods.clear();
        const ToolRun run = Tool({pad(c.Path, c.SizeK), "--probe"});
        EXPECT_EQ(run.Status, c.Status) << run.Err;
        EXPECT_EQ(run.Err, "");
        EXPECT_EQ(methods, c.Requests);
        EXPECT_EQ(probeWarnings(run.Out), c.Warnings) << run.Out;
    }

    // Without --probe the address is not asked.
    methods.clear();
    // The same address gives status 1 with --probe in the table above. Status 0 and no requests
    // here show that the network is left alone unless the option asks for it.
    ToolRun run = Tool({pad("/missing.zip", "200")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(methods.empty());

    // The stated size is wrong too, but the server gave no size to compare it with, so the failed
    // download is the first warning and size is null, not 0.
    run = Tool({pad("/missing.zip", "150"), "--json", "--probe"});
    EXPECT_EQ(run.Status, 1);
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["status"], 1);
    EXPECT_EQ(json["problem"],
              "There was an error downloading the update file.\r\nPlease try again later of visit the website.");
    EXPECT_EQ(json["probe"]["reached"], false);
    EXPECT_EQ(json["probe"]["reason"], "HTTP status 404");
    EXPECT_TRUE(json["probe"]["size"].is_null());
    ASSERT_GE(json["warnings"].size(), 1u);
    EXPECT_EQ(json["warnings"][0]["kind"], "download-fails");
    EXPECT_EQ(json["warnings"][0]["line"], 4);
    EXPECT_EQ(json["warnings"][0]["element"], "Primary_Download_URL");
    EXPECT_NE(json["warnings"][0]["message"].get<std::string>().find("404"), std::string::npos);

    // The HEAD is refused here, so the size of 204800 can only come from the answer to the
    // one-byte GET. The difference from 150 is a warning and leaves the status at 0.
    run = Tool({pad("/get-only.zip", "150"), "--probe", "--json"});
    EXPECT_EQ(run.Status, 0);
    const auto sized = nlohmann::json::parse(run.Out);
    EXPECT_EQ(sized["probe"]["reached"], true);
    EXPECT_EQ(sized["probe"]["size"], 204800);
    ASSERT_GE(sized["warnings"].size(), 1u);
    EXPECT_EQ(sized["warnings"][0]["kind"], "size-differs");
    EXPECT_EQ(sized["warnings"][0]["element"], "File_Size_K");
}

// The mirrors are listed with the values and, with --probe, each is asked
// in the wizard's order; a failing primary address with a mirror that
// answers is no failed download.
TEST_F(PadCheckTool, ProbeAsksEachMirror)
{
    LoopbackServer server;
    std::vector<std::string> paths;
    std::mutex pathsMutex;
    server.Http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        {
            std::lock_guard lock(pathsMutex);
            // Unlike in the test before, the Range header is left out of the record; here the
            // order of the addresses is what counts.
            paths.push_back(request.method + " " + request.path);
        }
        if (request.path.starts_with("/gone/")) {
            response.status = 404;
            return;
        }
        response.set_content(std::string(1000, 'm'), "application/zip");
    });
    ASSERT_TRUE(server.Start());
    // The elements stand on lines of their own: version on 2, primary address on 3, the secondary
    // on 4 and the additional one on 5, which is the line the mirror-fails warning has to name.
    const auto pad = [&](const std::string& primary, const std::string& secondary, const std::string& additional) {
        return scratch.Write("mirrors.xml",
                             "<XML_DIZ_INFO>\n<Program_Version>2.0</Program_Version>\n"
                             "<Primary_Download_URL>" +
                                 server.Url(primary) + "</Primary_Download_URL>\n<Secondary_Download_URL>" +
                                 server.Url(secondary) + "</Secondary_Download_URL>\n<Additional_Download_URL_2>" +
                                 server.Url(additional) + "</Additional_Download_URL_2>\n</XML_DIZ_INFO>\n");
    };

    ToolRun run = Tool({pad("/gone/a.zip", "/m1/a.zip", "/gone/b.zip")});
    EXPECT_EQ(run.Status, 0);
    EXPECT_TRUE(paths.empty());
    EXPECT_NE(run.Out.find("Secondary_Download_URL"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(server.Url("/m1/a.zip")), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find(server.Url("/gone/b.zip")), std::string::npos) << run.Out;

    // The primary address and the last mirror fail, the mirror between them answers. The last one
    // is asked although a good mirror was found before it, so the author hears of every dead
    // address; the status stays 0 because the update can still be had.
    run = Tool({pad("/gone/a.zip", "/m1/a.zip", "/gone/b.zip"), "--probe"});
    EXPECT_EQ(run.Status, 0) << run.Out;
    EXPECT_EQ(paths, (std::vector<std::string>{"HEAD /gone/a.zip", "GET /gone/a.zip", "HEAD /m1/a.zip",
                                               "HEAD /gone/b.zip", "GET /gone/b.zip"}));
    EXPECT_NE(run.Out.find("Mirror asked (Secondary_Download_URL): answers, 1000 bytes\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("Mirror asked (Additional_Download_URL_2): fails: HTTP status 404\n"), std::string::npos)
        << run.Out;
    EXPECT_NE(run.Out.find("line 5: mirror-fails (Additional_Download_URL_2): the mirror \"" +
                           server.Url("/gone/b.zip") + "\" fails: HTTP status 404"),
              std::string::npos)
        << run.Out;

    // Every address failing is the wizard's download error.
    paths.clear();
    // Now the middle address fails as well and nothing is left to download from, which turns the
    // status to 1.
    run = Tool({pad("/gone/a.zip", "/gone/c.zip", "/gone/b.zip"), "--probe", "--json"});
    EXPECT_EQ(run.Status, 1);
    const auto json = nlohmann::json::parse(run.Out);
    EXPECT_EQ(json["values"]["Secondary_Download_URL"], server.Url("/gone/c.zip"));
    // Two entries for three addresses: the primary one is not a mirror and has its result
    // elsewhere.
    ASSERT_EQ(json["mirrorProbes"].size(), 2u);
    EXPECT_EQ(json["mirrorProbes"][0]["element"], "Secondary_Download_URL");
    EXPECT_EQ(json["mirrorProbes"][0]["reached"], false);
    EXPECT_EQ(json["mirrorProbes"][1]["element"], "Additional_Download_URL_2");
    EXPECT_EQ(json["mirrorProbes"][1]["reason"], "HTTP status 404");
}

// --key checks the signatures as the wizard with that key would; minisign
// signs the served files here.
TEST_F(PadCheckTool, KeyChecksTheSignaturesBesideThePadFileAndTheUpdate)
{
    std::filesystem::create_directories(scratch.File("author"));
    std::filesystem::create_directories(scratch.File("other"));
    std::filesystem::create_directories(scratch.File("release"));
    // The tool is given the public half of the author's key. The other key exists just to make a
    // sound signature by the wrong signer.
    const MinisignKey author(scratch.File("author"));
    const MinisignKey other(scratch.File("other"));
    FileServer server;
    ASSERT_TRUE(server.Listening());
    const std::string pad = "<XML_DIZ_INFO>\n<Program_Version>2.0</Program_Version>\n<Primary_Download_URL>" +
                            server.Url("/tool-2.0.zip") + "</Primary_Download_URL>\n</XML_DIZ_INFO>\n";
    const std::string update = "the update";
    // Writes the bytes under the given name, signs that file and returns the signature's text. The
    // name matters, because the trusted comment names the signed file. A second call with the same
    // name overwrites the files, which does no harm to the texts returned earlier.
    const auto signature = [&](const std::string& name, const std::string& bytes, const MinisignKey& key) {
        const std::string path = scratch.Write("release/" + name, bytes);
        key.Sign(path);
        return ReadWholeFile(path + ".minisig");
    };
    const std::string padSignature = signature("pad.xml", pad, author);
    const std::string updateSignature = signature("tool-2.0.zip", update, author);
    // The author's own signature of these bytes, made for the file of an older release.
    MinisignKey::Options olderName;
    // The bytes are those of the current update, so the signature itself holds; only the name in
    // the trusted comment, tool-1.0.zip, differs from the served tool-2.0.zip. That leaves
    // WrongFile as the one thing to find fault with.
    olderName.TrustedComment = "timestamp:1700000000\tfile:tool-1.0.zip";
    olderName.SignatureFile = scratch.File("release/older.minisig");
    author.Sign(scratch.Write("release/tool-1.0.zip", update), olderName);
    const std::string olderNameSignature = ReadWholeFile(olderName.SignatureFile);
    const std::string line = author.PublicKeyLine();
    const std::string pub = ReadWholeFile(author.PublicKeyFile());
    // 11 is the length of "public key " with its blank. The key id is what follows up to the end
    // of the first line of the .pub file.
    const std::size_t idStart = pub.find("public key ") + 11;
    const std::string keyId = pub.substr(idStart, pub.find('\n') - idStart);

    // One case: serve sets up the server, options go behind the address, and the reasons are the
    // names the JSON output uses. One added blank in the PAD file gives BadSignature, a removed
    // signature file gives NoSignature, and an empty updateReason belongs to the rows without
    // --probe.
    struct Row {
        const char* name;
        std::function<void()> serve;
        std::vector<std::string> options;
        int status;
        std::string padReason;     // in the JSON
        std::string updateReason;  // "" when the update is not checked
    };
    // Puts all four files back in their good state. The rows that change or remove one call this
    // first, so no row depends on what the one before it did.
    const auto serveAll = [&] {
        server.Put("/pad.xml", pad);
        server.Put("/pad.xml.minisig", padSignature);
        server.Put("/tool-2.0.zip", update);
        server.Put("/tool-2.0.zip.minisig", updateSignature);
    };
    // clang-format off
    const Row rows[] = {
        {"good, key line", serveAll, {"--key", line}, 0, "Verified", ""},
        {"good, .pub file", serveAll, {"--key=" + author.PublicKeyFile()}, 0, "Verified", ""},
        {"good, update too", serveAll, {"--key", line, "--probe"}, 0, "Verified", "Verified"},
        {"PAD signature missing", [&] { serveAll(); server.Remove("/pad.xml.minisig"); }, {"--key", line}, 1,
         "NoSignature", ""},
        {"PAD signature endless", [&] { serveAll(); server.Put("/pad.xml.minisig", std::string(70 * 1024, 'x')); },
         {"--key", line}, 1, "Malformed", ""},
        {"PAD signed with another key", [&] { serveAll(); server.Put("/pad.xml.minisig", signature("pad.xml", pad, other)); },
         {"--key", line}, 1, "WrongKey", ""},
        {"PAD changed", [&] { serveAll(); server.Put("/pad.xml", pad + " "); }, {"--key", line}, 1, "BadSignature", ""},
        {"update replaced", [&] { serveAll(); server.Put("/tool-2.0.zip", "another file"); }, {"--key", line, "--probe"},
         1, "Verified", "BadSignature"},
        {"update signature missing", [&] { serveAll(); server.Remove("/tool-2.0.zip.minisig"); },
         {"--key", line, "--probe"}, 1, "Verified", "NoSignature"},
        {"update signed under another name", [&] { serveAll(); server.Put("/tool-2.0.zip.minisig", olderNameSignature); },
         {"--key", line, "--probe"}, 1, "Verified", "WrongFile"},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.serve();
        std::vector<std::string> arguments = {server.Url("/pad.xml")};
        arguments.insert(arguments.end(), row.options.begin(), row.options.end());
        // Taken after the files are set up and before both runs of this row, so the check at the
        // end of the loop covers the text run and the JSON run together.
        const int updateRequests = server.Hits("/tool-2.0.zip");
        ToolRun run = Tool(arguments);
        EXPECT_EQ(run.Status, row.status) << run.Err;
        EXPECT_NE(run.Out.find("Signatures, checked with key id " + keyId + ":\n"), std::string::npos) << run.Out;
        // Compares two truth values: the line must be there if the signature is expected to hold
        // and must be missing if it is not, so one check serves good and bad rows alike.
        EXPECT_EQ(run.Out.find("PAD file (" + server.Url("/pad.xml.minisig") + "): verified") != std::string::npos,
                  row.padReason == "Verified")
            << run.Out;
        // Whatever is wrong with the signature, the wizard treats the PAD file as if it could not
        // be had, so one message is expected for all the reasons.
        if (row.padReason != "Verified") {
            EXPECT_NE(run.Out.find("The wizard says: \"The PAD file with update information is not available.\""),
                      std::string::npos)
                << run.Out;
        }
        if (row.updateReason == "Verified") {
            EXPECT_NE(run.Out.find("update (" + server.Url("/tool-2.0.zip.minisig") +
                                   "): verified\n    trusted comment \"timestamp:"),
                      std::string::npos)
                << run.Out;
        }

        // The same row again with JSON output. The served files have not changed, so both forms
        // must give the same status.
        arguments.push_back("--json");
        run = Tool(arguments);
        EXPECT_EQ(run.Status, row.status);
        const auto json = nlohmann::json::parse(run.Out);
        EXPECT_EQ(json["status"], row.status);
        EXPECT_EQ(json["signatures"]["pad"]["reason"], row.padReason);
        EXPECT_EQ(json["signatures"]["pad"]["verified"], row.padReason == "Verified");
        EXPECT_EQ(json["signatures"]["pad"]["signature"], server.Url("/pad.xml.minisig"));
        // An update that was not checked is null in the JSON, which keeps it apart from one that
        // was checked and failed.
        if (row.updateReason.empty()) {
            EXPECT_TRUE(json["signatures"]["update"].is_null());
        } else {
            EXPECT_EQ(json["signatures"]["update"]["reason"], row.updateReason);
        }
        if (row.padReason == "Verified") {
            EXPECT_NE(json["signatures"]["pad"]["trustedComment"].get<std::string>().find("\tfile:pad.xml"),
                      std::string::npos);
        }
        EXPECT_EQ(json["signatures"]["keyId"], keyId);
        // The signature names the key that made it, and that id is reported so the author can see
        // which one it was. Its trusted comment is null, since it cannot be checked without that
        // other key.
        if (row.padReason == "WrongKey") {
            EXPECT_NE(json["signatures"]["pad"]["signatureKeyId"], keyId);
            EXPECT_TRUE(json["signatures"]["pad"]["trustedComment"].is_null());
        }
        // Without --probe the update is not asked for at all.
        if (row.updateReason.empty()) {
            EXPECT_EQ(server.Hits("/tool-2.0.zip"), updateRequests);
        }
    }

    // A key that is none is refused before anything is fetched.
    const int before = server.Hits("/pad.xml");
    // The key's text is too short for a public key line and there is no file of that name. The
    // unchanged hit count shows that the options are judged before the network is used.
    const ToolRun refused = Tool({server.Url("/pad.xml"), "--key", "RWT2hQWW67"});
    EXPECT_EQ(refused.Status, 2);
    EXPECT_EQ(refused.Err, "quilvern-padcheck: --key RWT2hQWW67: neither a minisign public key line nor a .pub file\n");
    EXPECT_EQ(server.Hits("/pad.xml"), before);

    // A local PAD file has its signature beside it.
    const std::string local = scratch.Write("local.xml", pad);
    // No signature lies beside the file yet, and with --key a missing one is a failure, not a
    // warning.
    EXPECT_EQ(Tool({local, "--key", line}).Status, 1);
    // The bytes are the same as those signed as pad.xml, so the signature holds for this copy.
    // Status 0 under the name local.xml shows that the file name in the trusted comment does not
    // fail a local PAD file.
    WriteWholeFile(local + ".minisig", padSignature);
    const ToolRun signedLocal = Tool({local, "--key", line});
    EXPECT_EQ(signedLocal.Status, 0) << signedLocal.Out;
    EXPECT_NE(signedLocal.Out.find("PAD file (" + local + ".minisig): verified"), std::string::npos) << signedLocal.Out;
}

// Without --key a signature beside the PAD file is pointed out, not checked.
TEST_F(PadCheckTool, WithoutKeyASignatureBesideThePadFileIsAWarning)
{
    FileServer server;
    ASSERT_TRUE(server.Listening());
    server.Put("/pad.xml", GoodPad());
    ToolRun run = Tool({server.Url("/pad.xml"), "--json"});
    EXPECT_EQ(run.Status, 0);
    auto json = nlohmann::json::parse(run.Out);
    // Without a key the whole field is left out, not set to null, so its presence tells that
    // signatures were checked.
    EXPECT_FALSE(json.contains("signatures"));
    for (const auto& warning : json["warnings"]) EXPECT_NE(warning["kind"], "signature-not-checked");

    // This is not a complete signature. The status stays 0 all the same, because without a key the
    // tool reports that a signature is there and does not judge its content.
    server.Put("/pad.xml.minisig", "untrusted comment: whatever\n");
    run = Tool({server.Url("/pad.xml"), "--json"});
    EXPECT_EQ(run.Status, 0);
    json = nlohmann::json::parse(run.Out);
    ASSERT_FALSE(json["warnings"].empty());
    const auto& last = json["warnings"].back();
    EXPECT_EQ(last["kind"], "signature-not-checked");
    EXPECT_NE(last["message"].get<std::string>().find(server.Url("/pad.xml.minisig")), std::string::npos);
}

// The fetched PAD file stays in memory: TMPDIR is never used, so that a
// TMPDIR others can write to (its folder swapped for a link) cannot make the
// check remove a file of the user's.
TEST_F(PadCheckTool, AFetchWritesNoFile)
{
    LoopbackServer server;
    server.Http().Get("/pad.xml", [&server](const httplib::Request&, httplib::Response& response) {
        // Holds the fetch open for a second, so that the loop below looks into the folder many
        // times while the download is under way.
        server.PauseUnlessStopping(1s);
        response.set_content(GoodPad(), "text/xml");
    });
    ASSERT_TRUE(server.Start());
    const std::string open = scratch.File("open");
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);
    std::optional<ToolRun> run;
    // Tool() returns only after the child has ended, so it runs in a thread of its own while this
    // one watches the folder. The TMPDIR given here replaces the one Tool() sets.
    std::thread check([&] { run = Tool({server.Url("/pad.xml")}, {{"TMPDIR", open}}); });
    bool touched = false;
    for (int i = 0; i < 1000 && !run; ++i) {
        // Once set, the flag stays set, so a file that was created and removed again before the
        // end still counts if one of the looks caught it.
        touched = touched || !std::filesystem::is_empty(open);
        std::this_thread::sleep_for(10ms);
    }
    check.join();
    EXPECT_EQ(run->Status, 0) << run->Err;
    EXPECT_FALSE(touched) << "the fetch wrote into TMPDIR";

    // A tool that needed a temporary file would fail here, since the folder does not exist.
    // Success shows the same as the watching above without depending on timing.
    const ToolRun nowhere = Tool({server.Url("/pad.xml")}, {{"TMPDIR", "/nonexistent"}});
    EXPECT_EQ(nowhere.Status, 0) << nowhere.Err;
    EXPECT_NE(nowhere.Out.find("Program_Version         \"2.0\""), std::string::npos) << nowhere.Out;
}

// The update that --key --probe downloads goes where the wizard's would: not
// into a TMPDIR others can write to (its folder swapped for a link there
// would send the download and its removal into a folder of the user's).
TEST_F(PadCheckTool, ASignedUpdateIsNotDownloadedIntoAnOpenTmpdir)
{
    std::filesystem::create_directories(scratch.File("author"));
    const MinisignKey author(scratch.File("author"));
    std::map<std::string, std::string> files;
    LoopbackServer server;
    // The update comes slowly, so that its folder can be seen while it lives.
    server.Http().Get(".*", [&](const httplib::Request& request, httplib::Response& response) {
        if (request.path == "/update.zip") server.PauseUnlessStopping(1s);
        // PAD file, update and both signatures all come from the map, and a path that is not in it
        // gives 404.
        const auto file = files.find(request.path);
        if (file == files.end()) {
            response.status = 404;
            return;
        }
        response.set_content(file->second, "application/octet-stream");
    });
    ASSERT_TRUE(server.Start());
    // The map is filled after the server has started, because the PAD file holds the server's
    // address, but before the tool runs, so no request is being answered while it changes.
    files["/pad.xml"] = "<XML_DIZ_INFO><Program_Version>2.0</Program_Version><Primary_Download_URL>" +
                        server.Url("/update.zip") + "</Primary_Download_URL></XML_DIZ_INFO>";
    files["/update.zip"] = "the update";
    for (const std::string name : {"pad.xml", "update.zip"}) {
        // Signed under the name the wizard saves it as, for the trusted comment.
        const std::string path = scratch.Write(name, files["/" + name]);
        // Both files are signed, since the update is fetched only after the PAD file's own
        // signature has been found good.
        author.Sign(path);
        files["/" + name + ".minisig"] = ReadWholeFile(path + ".minisig");
    }

    const std::string open = scratch.File("open");
    std::filesystem::create_directory(open);
    std::filesystem::permissions(open, std::filesystem::perms::all);  // no sticky bit
    std::optional<ToolRun> run;
    std::thread check([&] {
        run = Tool({server.Url("/pad.xml"), "--key", author.PublicKeyLine(), "--probe"}, {{"TMPDIR", open}});
    });
    bool touched = false;
    // Looks every 10 ms, for about 30 seconds at most; the pause of a second in the handler leaves
    // room for many looks during the download.
    for (int i = 0; i < 3000 && !run; ++i) {
        touched = touched || !std::filesystem::is_empty(open);
        std::this_thread::sleep_for(10ms);
    }
    check.join();
    ASSERT_TRUE(run);
    EXPECT_EQ(run->Status, 0) << run->Out << run->Err;
    // Proves that the update really was downloaded and checked. Without it an untouched folder
    // would mean little, as a run that skipped the update would leave it empty too.
    EXPECT_NE(run->Out.find("update (" + server.Url("/update.zip.minisig") + "): verified"), std::string::npos)
        << run->Out;
    EXPECT_FALSE(touched) << "the update was downloaded into TMPDIR";
}

// No one can cancel --probe either: it ends at the same bound as the fetch.
TEST_F(PadCheckTool, StallingDownloadAddressEndsAtTheTimeLimit)
{
    LoopbackServer server;
    server.Http().Get("/tool.zip", [&server](const httplib::Request&, httplib::Response& response) {
        server.PauseUnlessStopping(60s);
        response.set_content("zip", "application/zip");
    });
    ASSERT_TRUE(server.Start());
    // The PAD file is a local one, so the time limit can only be met while asking the download
    // address.
    const std::string pad =
        scratch.Write("probe.xml", "<XML_DIZ_INFO><Program_Version>2.0</Program_Version>"
                                   "<Primary_Download_URL>" +
                                       server.Url("/tool.zip") + "</Primary_Download_URL></XML_DIZ_INFO>");
    const ToolRun run = Tool({pad, "--probe"}, {{"QUILVERN_PADCHECK_TIMEOUT_SECONDS", "2"}}, 40s);
    // Status 1 and not 2 as for a stalled PAD file: the PAD file was read, and it is the update
    // that cannot be had.
    EXPECT_EQ(run.Status, 1) << run.Out;
    EXPECT_NE(run.Out.find("download-fails"), std::string::npos) << run.Out;
    EXPECT_NE(run.Out.find("timed out"), std::string::npos) << run.Out;
    EXPECT_LT(run.Took, 15s);
}

// What the tool prints is escaped the way the wizard's diagnostics are: an
// ESC in the file's name, C1 controls (U+009B is CSI to some terminals) in
// a value.
TEST_F(PadCheckTool, NoTerminalControlReachesTheOutput)
{
    // The literals are split because a hex escape takes in all hex digits that follow: "\x9B2J"
    // would swallow the 2, and "\x9Da" the a. The file's name carries an ESC and a BEL, the
    // version and the address a C1 control each.
    const std::string name = scratch.Write("pad\x1b]0;x\x07.xml",
                                           "<XML_DIZ_INFO><Program_Version>2.0\xC2\x9B"
                                           "2J</Program_Version><Primary_Download_URL>https://dl.example.test/\xC2\x9D"
                                           "a.zip</Primary_Download_URL></XML_DIZ_INFO>");
    const ToolRun text = Tool({name, "--installed", "1\x1b[5m"});
    EXPECT_EQ(text.Status, 0) << text.Err;
    EXPECT_NE(text.Out.find("\\x1b]0;x\\x07.xml"), std::string::npos) << text.Out;
    // Text, JSON and the error for a missing file each print the name or the values by a path of
    // their own, so all three are checked, on both output streams.
    for (const ToolRun& run : {text, Tool({name, "--json"}), Tool({name + ".missing"})}) {
        for (const std::string& out : {run.Out, run.Err}) {
            for (std::size_t i = 0; i < out.size(); ++i) {
                const auto byte = static_cast<unsigned char>(out[i]);
                // Of the bytes below 0x20 only the newline may appear, so a tab or a carriage
                // return fails as well; 0x7F is DEL.
                EXPECT_FALSE((byte < 0x20 && byte != '\n') || byte == 0x7F) << "byte " << int(byte) << " in\n" << out;
                // In UTF-8 the controls U+0080 to U+009F are the byte C2 followed by 80 to 9F.
                // From C2 A0 on the characters are ordinary ones, hence the bound; the length
                // check comes first so that a C2 at the very end is not read past.
                EXPECT_FALSE(byte == 0xC2 && i + 1 < out.size() && static_cast<unsigned char>(out[i + 1]) < 0xA0)
                    << "a C1 control in\n"
                    << out;
            }
        }
    }
    // In JSON the escapes are undone by the parser, so the value must come back with its control
    // character in place: the output is made harmless to a terminal without losing anything.
    EXPECT_EQ(nlohmann::json::parse(Tool({name, "--json"}).Out)["values"]["Program_Version"], "2.0\xC2\x9B"
                                                                                              "2J");
}

// The lists stand for no source at all, two sources, an option without its value, a value for an
// option that takes none, and --key without a key. The usage text goes to the error stream for
// these and to standard output when --help asks for it.
TEST_F(PadCheckTool, UsageErrors)
{
    for (const std::vector<std::string>& arguments : {std::vector<std::string>{},
                                                      {"a.xml", "b.xml"},
                                                      {"a.xml", "--installed"},
                                                      {"a.xml", "--probe=yes"},
                                                      {"a.xml", "--key"}}) {
        const ToolRun run = Tool(arguments);
        EXPECT_EQ(run.Status, 2);
        EXPECT_TRUE(run.Err.starts_with("Usage: quilvern-padcheck FILE-OR-ADDRESS")) << run.Err;
        EXPECT_EQ(run.Out, "");
    }
    const ToolRun help = Tool({"--help"});
    EXPECT_EQ(help.Status, 0);
    EXPECT_TRUE(help.Out.starts_with("Usage: quilvern-padcheck")) << help.Out;
}

// With --key and --probe the update was downloaded with no bound at all: an
// endless one filled the temporary folder, a trickling one ran on past the
// tool's time limit, and both even after the PAD file's own signature had
// failed. The download now has the tool's time limit and a cap, and comes
// only after a PAD signature that holds.
TEST_F(PadCheckTool, TheUpdateDownloadIsBoundedAndFollowsAGoodPadSignature)
{
    std::filesystem::create_directories(scratch.File("author"));
    std::filesystem::create_directories(scratch.File("release"));
    const MinisignKey author(scratch.File("author"));
    // This server gives the slow and oversized answers and counts them; a second one below serves
    // the PAD file, which changes from case to case.
    LoopbackServer updates;
    std::mutex mutex;
    std::map<std::string, int> hits;
    const auto count = [&](const httplib::Request& request) {
        const std::lock_guard lock(mutex);
        ++hits[request.path];
    };
    // A well-formed signature by the right key, but of other bytes. Served for each update below,
    // it makes sure that the tool finds a signature and goes on to the download, so a failure is
    // not that of a missing one.
    const std::string anySignature = [&] {
        const std::string path = scratch.Write("release/any.zip", "any");
        author.Sign(path);
        return ReadWholeFile(path + ".minisig");
    }();
    updates.Http().Get(R"(/.*\.minisig)", [&](const httplib::Request& request, httplib::Response& response) {
        count(request);
        response.set_content(anySignature, "text/plain");
    });
    // Ten bytes a second, for ever: above the low-speed limit.
    updates.Http().Get("/endless.zip", [&](const httplib::Request& request, httplib::Response& response) {
        count(request);
        response.set_chunked_content_provider("application/zip", [&updates](std::size_t, httplib::DataSink& sink) {
            // One byte every 100 ms, and the provider never says that it is done. A false result,
            // from the pause or from the write, makes httplib end the answer.
            return updates.PauseUnlessStopping(100ms) && sink.write("u", 1);
        });
    });
    // Announces more than any update the check takes.
    updates.Http().Get("/huge.zip", [&](const httplib::Request& request, httplib::Response& response) {
        count(request);
        // 5 GiB are announced as the length. The size_t in front keeps the shift from overflowing
        // an int. The body comes at ten bytes a second, some 200 in the 20 seconds allowed below,
        // so a quick end can only come from the announced size and not from counting bytes.
        response.set_content_provider(std::size_t{5} << 30, "application/zip",
                                      [&updates](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          return updates.PauseUnlessStopping(100ms) && sink.write("u", 1);
                                      });
    });
    ASSERT_TRUE(updates.Start());
    FileServer server;
    ASSERT_TRUE(server.Listening());
    const auto servePad = [&](const std::string& update, bool signedWell) {
        const std::string pad = "<XML_DIZ_INFO>\n<Program_Version>2.0</Program_Version>\n<Primary_Download_URL>" +
                                updates.Url(update) + "</Primary_Download_URL>\n</XML_DIZ_INFO>\n";
        const std::string path = scratch.Write("release/pad.xml", pad);
        author.Sign(path);
        // For the bad case one blank is added after signing, so the signature beside the PAD file
        // no longer fits what is served.
        server.Put("/pad.xml", signedWell ? pad : pad + " ");
        server.Put("/pad.xml.minisig", ReadWholeFile(path + ".minisig"));
    };
    const std::vector<std::string> arguments = {server.Url("/pad.xml"), "--key", author.PublicKeyLine(), "--probe",
                                                "--json"};

    {
        SCOPED_TRACE("the PAD signature fails");
        servePad("/endless.zip", false);
        const ToolRun run = Tool(arguments, {{"QUILVERN_PADCHECK_TIMEOUT_SECONDS", "2"}}, 30s);
        EXPECT_EQ(run.Status, 1) << run.Err;
        // The server is still running and its handlers write to the map, so it is read under the
        // same lock.
        const std::lock_guard lock(mutex);
        // Looking up a path that was not counted adds it with 0, which is the value wanted here.
        // The signature's path is the one to watch, as the handler counts even a request that is
        // answered at once.
        EXPECT_EQ(hits["/endless.zip.minisig"], 0) << "the update's signature was fetched";
    }
    {
        SCOPED_TRACE("a trickling update");
        servePad("/endless.zip", true);
        const ToolRun run = Tool(arguments, {{"QUILVERN_PADCHECK_TIMEOUT_SECONDS", "2"}}, 30s);
        // ASSERT and not EXPECT, since a killed run leaves no complete JSON and the parse below
        // would throw.
        ASSERT_EQ(run.Status, 1) << "still running after " << run.Took.count() << " ms";
        EXPECT_LT(run.Took, 15s);
        const auto json = nlohmann::json::parse(run.Out);
        // A download that was cut off shares its reason with a signature that does not fit; the
        // detail is what tells them apart. dump() turns it into text whatever its type, where
        // get<std::string>() would throw on null.
        EXPECT_EQ(json["signatures"]["update"]["reason"], "BadSignature");
        EXPECT_NE(json["signatures"]["update"]["detail"].dump().find("cannot be downloaded"), std::string::npos)
            << run.Out;
    }
    {
        SCOPED_TRACE("an update larger than the cap");
        servePad("/huge.zip", true);
        // No shortened time limit this time: the run has to end because of the size, which the
        // "too large" below confirms.
        const ToolRun run = Tool(arguments, {}, 60s);
        ASSERT_EQ(run.Status, 1) << "still running after " << run.Took.count() << " ms";
        EXPECT_LT(run.Took, 20s);
        EXPECT_NE(run.Out.find("too large"), std::string::npos) << run.Out;
    }
}

}  // namespace
