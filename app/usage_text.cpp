#include "app/usage_text.h"

#include "build_settings.h"

namespace quilvern {

StartRequest StartRequestOf(const std::vector<std::string>& parameters)
{
    for (const auto& parameter : parameters) {
        if (parameter == "--help") return StartRequest::ShowUsage;
        if (parameter == "--version") return StartRequest::ShowVersion;
    }
    return StartRequest::RunWizard;
}

std::string UsageText()
{
    return "Usage: quilvern [-f:settings.ini] [-a:name] [-v:version] [-p:pad-address] [-r:remarks] [-s]\n"
           "\n"
           "Checks the PAD file of a program for a newer version and guides the user\n"
           "through downloading and saving the update.\n"
           "\n"
           "  -f:file      read a settings file (relative names: current folder, then\n"
           "               the wizard's folder)\n"
           "  -a:name      display name of the program to update\n"
           "  -v:version   installed version, or the path of the program's executable\n"
           "  -p:address   address of the program's PAD file, or the path of a local one\n"
           "               (absolute, or starting with ./ or ../)\n"
           "  -r:remarks   instructions shown after the download\n"
           "  -s           silent mode: no window unless an update is available\n"
           "  --help       print this text\n"
           "  --version    print the wizard's version\n"
           "\n"
           "Options are read in order; later ones win. The settings file beside the\n"
           "program (quilvern.ini next to quilvern) is read first, section [Quilvern],\n"
           "keys AppName, Version, PadFile, Remarks, Silent, PublicKey.\n"
           "\n"
           "PublicKey (the key line of a minisign .pub file) can be set only in a\n"
           "settings file, never by an option: with it, the PAD file and the update\n"
           "must carry the author's signature beside them (address + \".minisig\"), or\n"
           "the PAD file counts as not available and the update as not downloaded.\n"
           "\n"
           "Exit status:\n"
           "  0    done, up to date, settings incomplete, or the user closed the wizard\n"
           "  1    silent mode without a display: an update is available (printed on\n"
           "       standard error)\n"
           "  2    no display to show the wizard on (not in silent mode)\n"
           "  3    silent mode: no private temporary folder could be made\n"
           "  4    silent mode without a display: an error occurred (its message is\n"
           "       printed on standard error)\n"
           "  252  silent mode: the PAD file lacks the version or the download address\n"
           "  253  silent mode: the PAD file is not available\n"
           "  254  silent mode: no Internet connection\n"
           "\n"
           "QUILVERN_DEBUG=1 in the environment prints what the wizard does on standard\n"
           "error.\n";
}

std::string VersionText()
{
    return std::string("quilvern ") + build::OwnVersion + "\n";
}

}  // namespace quilvern
