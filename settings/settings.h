#pragma once
// What step 0 gathers: the settings in force for this run, from the settings
// file beside the wizard, files named with "-f:" and the command line.
#include <string>

namespace quilvern {

struct Settings {
    std::string IniFile;    // settings file named with "-f:"
    std::string AppName;    // display name of the program being updated
    std::string PadFile;    // address of that program's PAD file
    std::string Version;    // installed version; a version text once gathered
    std::string Remarks;    // markup for the instructions page
    bool Silent = false;    // silent mode
    std::string PublicKey;  // the author's minisign key line; set: the PAD file and the update must be signed
    // The author's, like the key: the file beside the wizard sets them.
    bool LegacySignatures = false;  // the legacy "Ed" algorithm is taken
    long MaxSignatureAgeDays = 0;   // a PAD signature older than this many days is refused; 0: any age
    std::string VersionDisplay;     // installed version with its build number in brackets
};

}  // namespace quilvern
