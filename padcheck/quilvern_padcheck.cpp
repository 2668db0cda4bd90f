// quilvern-padcheck: shows an author what the wizard will read from a PAD
// file, and warns about what would silently break an update.
#include "files/signal_cleanup.h"
#include "padcheck/pad_report.h"
#include "padcheck/pad_source.h"
#include "padcheck/probe_check.h"
#include "padcheck/report_format.h"
#include "padcheck/signature_report.h"
#include "text/terminal_text.h"
#include "text/whole_message_error.h"
#include "transfer/transfer_limits.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

namespace quilvern {

namespace {

constexpr const char* Usage =
    "Usage: quilvern-padcheck FILE-OR-ADDRESS [--installed VERSION] [--probe] [--key KEY] [--json]\n"
    "       [--strict]\n"
    "Shows what the Quilvern update wizard reads from a PAD file and warns about\n"
    "what would break an update; --probe also asks the download address for its\n"
    "headers. --key checks the PAD file's minisign signature (FILE-OR-ADDRESS plus\n"
    "\".minisig\") as the wizard with that PublicKey setting does; KEY is the key\n"
    "line or a .pub file. With --key and --probe the update is downloaded whole to\n"
    "check its signature too. Exit status: 0 the wizard offers or confirms the\n"
    "version, 1 it stops on the PAD file (or, with --probe, the download fails; with\n"
    "--key, a signature is missing or fails), 2 the file cannot be read or fetched,\n"
    "or KEY is no minisign public key. --strict makes any warning status 1 where\n"
    "it would be 0, for release scripts.\n";

// The command line as given: Key is still raw text that main has to read, and Source may be empty
// when Help is set.
struct Options {
    std::string Source;
    std::optional<std::string> Installed;
    std::optional<std::string> Key;
    bool Json = false;
    bool Probe = false;
    bool Strict = false;
    bool Help = false;
};

// Gives nullopt for an unknown option, a second source, an option at the end that lacks its value,
// or no source without --help. Options and source may come in any order.
std::optional<Options> ParseOptions(int argc, char** argv)
{
    Options options;
    // A flag of its own, because an empty argument also counts as a source and leaves Source
    // empty.
    bool haveSource = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--json") {
            options.Json = true;
        } else if (argument == "--probe") {
            options.Probe = true;
        } else if (argument == "--strict") {
            options.Strict = true;
        } else if (argument == "--help" || argument == "-h") {
            options.Help = true;
        } else if (argument == "--installed") {
            if (i + 1 >= argc) return std::nullopt;
            options.Installed = argv[++i];
        } else if (argument.starts_with("--installed=")) {
            // 12 is the length of "--installed=", so "--installed=2.1" gives "2.1".
            options.Installed = std::string(argument.substr(12));
        } else if (argument == "--key") {
            if (i + 1 >= argc) return std::nullopt;
            options.Key = argv[++i];
        } else if (argument.starts_with("--key=")) {
            options.Key = std::string(argument.substr(6));
        } else if (argument.starts_with("--") || haveSource) {
            // Only "--" marks an unknown option; a name with a single dash, "-h" apart, is taken
            // as the source.
            return std::nullopt;
        } else {
            options.Source = argument;
            haveSource = true;
        }
    }
    if (!haveSource && !options.Help) return std::nullopt;
    return options;
}

// Tests of a stalling server set a shorter bound, for the fetch and the
// probe alike; nothing can make it longer than the wizard's own.
long DownloadSeconds()
{
    const char* setting = std::getenv("QUILVERN_PADCHECK_TIMEOUT_SECONDS");
    if (!setting) return DownloadWithoutProgressSeconds;
    char* end = nullptr;
    const long seconds = std::strtol(setting, &end, 10);
    // The whole setting must be a number within the bound. "30s" leaves end on the "s", an empty
    // text leaves end at its start, and a number too big for long comes back as the largest long;
    // each falls back to the default.
    if (end == setting || *end != '\0' || seconds < 1 || seconds > DownloadWithoutProgressSeconds)
        return DownloadWithoutProgressSeconds;
    return seconds;
}

void Print(const std::string& text)
{
    // Written by length, so a NUL byte in the text does not cut the output short.
    std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

}  // namespace quilvern

int main(int argc, char** argv)
{
    using namespace quilvern;
    // Before any file is written: a write past the file size limit fails
    // with its reason instead of ending the tool.
    InstallSignalCleanup();
    const std::optional<Options> options = ParseOptions(argc, argv);
    if (!options) {
        std::fputs(Usage, stderr);
        // A wrong command line shares status 2 with an unreadable file, which keeps it apart from
        // a verdict on the PAD file.
        return PadUnreadable;
    }
    if (options->Help) {
        std::fputs(Usage, stdout);
        return 0;
    }
    try {
        std::optional<PublicKey> key;
        if (options->Key) {
            // The key is read before anything is fetched, so a mistyped one ends the run without a
            // download.
            key = ReadKeyOption(*options->Key);
            if (!key) {
                std::fprintf(stderr,
                             "quilvern-padcheck: --key %s: neither a minisign public key line nor a .pub file\n",
                             EscapeForTerminal(*options->Key).c_str());
                return PadUnreadable;
            }
        }
        // Read once, so that the fetch, the probes and the signature steps all get the same bound.
        const long seconds = DownloadSeconds();
        PadSource source = ReadPadSource(options->Source, seconds);
        // Stays empty without --probe, which CheckPadText takes as the sign to ask no address.
        DownloadProbe probe;
        if (options->Probe)
            probe = [seconds](const std::string& address) { return AskDownloadAddress(address, seconds); };
        // The text is moved into the report, but the reason is passed as it is because it is
        // printed again below.
        PadReport report = source.Read
                               ? CheckPadText(options->Source, std::move(source.Text), options->Installed, probe)
                               : UnreadablePad(options->Source, source.Reason);
        // Both signature steps work on a report that holds a PAD text, so an unreadable source
        // skips them.
        if (source.Read && key)
            CheckSignatures(report, *key, options->Probe, seconds);
        else if (source.Read)
            WarnAboutUncheckedSignature(report, seconds);
        // This comes after the signature steps, so that what they put into the report counts, and
        // before the output, which has to show the final status.
        if (options->Strict) FailOnWarnings(report);
        Print(options->Json ? FormatJson(report) : FormatText(report));
        // The report on standard output may be read by a script, so the reason also goes to
        // standard error.
        if (!source.Read) std::fprintf(stderr, "quilvern-padcheck: %s\n", EscapeForTerminal(source.Reason).c_str());
        return report.Status;
    } catch (const std::exception& error) {
        // Only memory can run out here; still a clear message and status.
        std::fprintf(stderr, "quilvern-padcheck: %s\n", EscapeForTerminal(MessageOf(error)).c_str());
        return PadUnreadable;
    }
}
