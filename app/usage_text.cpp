#include "app/usage_text.h"

#include "build_settings.h"
#include "steps/exit_code.h"
#include "text/translation.h"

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
    // A message for each paragraph, option and exit status, so that a new
    // option changes one message, not the whole text; the exit statuses are
    // listed where they are defined.
    const char* const parts[] = {
        // Translators: the option letters and "quilvern" stay; the words in
        // the brackets may be translated. Lines stay under 80 columns.
        Translate("Usage: quilvern [-f:settings.ini] [-a:name] [-v:version] [-p:pad-address] [-r:remarks] [-s]\n"),
        "\n",
        Translate("Checks the PAD file of a program for a newer version and guides the user\n"
                  "through downloading and saving the update.\n"),
        "\n",
        // Translators: an option and its meaning; the meaning starts in
        // column 16 on every line, as in the English text.
        Translate("  -f:file      read a settings file (relative names: current folder, then\n"
                  "               the wizard's folder)\n"),
        Translate("  -a:name      display name of the program to update\n"),
        Translate("  -v:version   installed version, or the path of the program's executable\n"),
        Translate("  -p:address   address of the program's PAD file, or the path of a local one\n"
                  "               (absolute, or starting with ./ or ../)\n"),
        Translate("  -r:remarks   instructions shown after the download\n"),
        Translate("  -s           silent mode: no window unless an update is available\n"),
        Translate("  --help       print this text\n"),
        Translate("  --version    print the wizard's version\n"),
        "\n",
        // Translators: the file, section and key names stay as they are.
        Translate("Options are read in order; later ones win. The settings file beside the\n"
                  "program (quilvern.ini next to quilvern) is read first, section [Quilvern],\n"
                  "keys AppName, Version, PadFile, Remarks, Silent, PublicKey.\n"),
        "\n",
        // Translators: "PublicKey", "minisign", ".pub" and ".minisig" stay as they are.
        Translate("PublicKey (the key line of a minisign .pub file) can be set only in a\n"
                  "settings file, never by an option: with it, the PAD file and the update\n"
                  "must carry the author's signature beside them (address + \".minisig\"), or\n"
                  "the PAD file counts as not available and the update as not downloaded.\n"),
        "\n",
        // Translators: the box's caption as the window shows it, without
        // its "&".
        Translate("A silent check does not show a version the user chose not to be reminded\n"
                  "of (\"Do not remind me of this version\" on the page that offers it): it\n"
                  "ends as up to date (status 0). A newer version is shown again; without -s\n"
                  "the update is always shown. The choice is kept per PAD address in\n"
                  "$XDG_STATE_HOME/quilvern/.\n"),
        "\n",
        Translate("Exit status:\n"),
        nullptr,  // the exit codes
        "\n",
        Translate("QUILVERN_DEBUG=1 in the environment prints what the wizard does on standard\n"
                  "error.\n"),
    };
    std::string text;
    for (const char* part : parts) {
        if (part) {
            text += part;
            continue;
        }
        for (const auto& code : ExitCodeMeanings) text += Translate(code.HelpLines);
    }
    return text;
}

std::string VersionText()
{
    return std::string("quilvern ") + build::OwnVersion + "\n";
}

}  // namespace quilvern
