#pragma once
// What the wizard tests share, with a window or without: a loopback server
// with the PAD file and the update, a scratch folder with the wizard's and
// the temporary folder, and the process end seen instead of done.
#include "build_settings.h"
#include "loopback_server.h"
#include "scratch_folder.h"
#include "exit_code_printer.h"
#include "step_printer.h"
#include "steps/process_end.h"
#include "steps/run_record.h"
#include "steps/wizard_core.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

using namespace quilvern;

// The PAD file the tests serve: the elements the wizard reads, empty ones
// left out.
struct PadContent {
    std::string Version = "2.0";
    std::string DownloadPath = "/files/sample-2.0.zip";  // served by the test server
    std::string InfoUrl = "http://127.0.0.1:9/info.html";
    std::string CompanyUrl;
    std::string SupportEmail;
    std::string Year = "2026", Month = "02", Day = "09";
    std::string SizeK = "120";
    std::string ChangeInfo = "Fixed the printing.";
};

inline std::string Element(const std::string& name, const std::string& value)
{
    return value.empty() ? std::string() : "<" + name + ">" + value + "</" + name + ">\r\n";
}

// downloadUrl: the full address for pad.DownloadPath ("" when none).
inline std::string PadText(const PadContent& pad, const std::string& downloadUrl)
{
    std::string text = "<?xml version=\"1.0\" encoding=\"Windows-1252\" ?>\r\n<XML_DIZ_INFO>\r\n";
    text += Element("Company_WebSite_URL", pad.CompanyUrl);
    text += Element("Support_Email", pad.SupportEmail);
    text += Element("Program_Version", pad.Version);
    text += Element("Program_Release_Month", pad.Month);
    text += Element("Program_Release_Day", pad.Day);
    text += Element("Program_Release_Year", pad.Year);
    text += Element("File_Size_K", pad.SizeK);
    text += Element("Program_Change_Info", pad.ChangeInfo);
    text += Element("Application_Info_URL", pad.InfoUrl);
    text += Element("Primary_Download_URL", downloadUrl);
    text += "</XML_DIZ_INFO>\r\n";
    return text;
}

// Serves the build's first probe address, so that a connection is found
// even when the PAD file is not.
class ProbeAnswers {
public:
    ProbeAnswers() : server_(PortOf(quilvern::build::ProbeUrl1)) { server_.Put("/robots.txt", "User-agent: *\n"); }
    bool Listening() const { return server_.Listening(); }
    int Hits() const { return server_.Hits("/robots.txt"); }

private:
    FileServer server_;
};

class WizardRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(root + "/tmp");
        std::filesystem::create_directories(root + "/app");
        std::filesystem::create_directories(root + "/saved");
        setenv("TMPDIR", (root + "/tmp").c_str(), 1);
        // What the wizard keeps between runs stays in the scratch folder.
        setenv("XDG_CACHE_HOME", (root + "/cache").c_str(), 1);
        setenv("XDG_STATE_HOME", (root + "/state").c_str(), 1);
        ASSERT_TRUE(server.Listening());
        server.Put("/files/sample-2.0.zip", update);
        SetEndProcessHandler([this](ExitCode code) { ended.push_back(code); });
    }
    void TearDown() override
    {
        SetEndProcessHandler({});
        unsetenv("TMPDIR");
        unsetenv("XDG_CACHE_HOME");
        unsetenv("XDG_STATE_HOME");
    }

    void ServePad(const PadContent& pad)
    {
        server.Put("/pad.xml", PadText(pad, pad.DownloadPath.empty() ? "" : server.Url(pad.DownloadPath)));
    }

    // The wizard in the scratch folder, for "Sample App" at the installed
    // version with the served PAD file, plus extra parameters.
    StartInfo Started(const std::vector<std::string>& extra = {}) const
    {
        std::vector<std::string> parameters = {"-a:Sample App", "-v:" + installed, "-p:" + server.Url("/pad.xml")};
        parameters.insert(parameters.end(), extra.begin(), extra.end());
        return StartInfo{root + "/app/quilvern", parameters};
    }

    FileServer server;
    std::string update = std::string(300000, 'u') + "end of update";
    ScratchFolder scratch{"quilvern-wizard"};
    const std::string root = scratch.Path();
    std::string installed = "1.0";
    std::vector<ExitCode> ended;
};
