#pragma once
// Everything the wizard knows during one run. One global instance, empty at
// start; nothing is saved between runs.
#include <string>

struct TIniRec {
    std::string IniFile;         // settings file named with "-f:"
    std::string AppName;         // display name of the program being updated
    std::string PadFile;         // address of that program's PAD file
    std::string Version;         // installed version; a version text after step 0
    std::string Remarks;         // markup for the instructions page, later the closing text
    bool Silent = false;         // silent mode
    bool Cancelled = false;      // the user pressed Cancel
    std::string VersionDisplay;  // installed version with its build number in brackets
    std::string PadVersion;      // Program_Version of the PAD file
    std::string PadText;         // whole text of the downloaded PAD file
    std::string InfoUrl;         // the program's information page
    std::string DownloadUrl;     // address of the update file
    std::string CompanyUrl;      // the author's web site
    std::string SupportEmail;    // support e-mail address
    std::string TempFolder;      // the temporary folder, always ending in a separator
    std::string UpdateFileName;  // file name part of DownloadUrl
    std::string SaveFolder;      // folder the user chose for the update
};

extern TIniRec Ini;

// 0 settings intake, 1 welcome, 2 verify connection, 3 retrieve PAD file,
// 4 compare versions, 5 download update, 6 instructions, 7 up-to-date page,
// 8 finish page, 10 finished, 11 closing. 9 is never used.
extern int WizardStep;

// The process exit code: 0 unless a step in silent mode sets -2, -3 or -4.
extern int ExitCode;

// Back to the state at program start (for tests that run several wizards).
void ResetRunRecord();
