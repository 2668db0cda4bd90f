#include "messages/wizard_messages.h"

#include "text/translation.h"

#include <algorithm>

namespace quilvern {

namespace messages {

std::string Translated(const TwoLines& lines)
{
    return Translate(lines.First) + std::string("\r\n") + Translate(lines.Second);
}

std::string CheckingVersionOf(std::string_view appName)
{
    return FillIn(Translate("Check the latest version of: %1"), {InOwnDirection(appName)});
}

std::string LocalFailureStopped(std::string_view reason)
{
    // Translators: %1 is the system's reason, such as "Too many open files";
    // the error box or the line on standard error adds the full stop.
    return FillIn(Translate("The check failed on this computer, not on the Internet connection: %1"),
                  {std::string(reason)});
}

std::string NewVersionAvailable(std::string_view appName)
{
    return FillIn(Translate("A new version of %1 is available!"), {InOwnDirection(appName)});
}

std::string UpToDateMessage(std::string_view appName)
{
    return FillIn(Translate("%1 is up-to-date."), {InOwnDirection(appName)});
}

std::string UpToDateHeadline(std::string_view appName)
{
    // Translators: a headline, without a full stop.
    return FillIn(Translate("%1 is up-to-date"), {InOwnDirection(appName)});
}

std::string DownloadingFile(std::string_view updateFileName)
{
    return FillIn(Translate("Downloading file: %1"), {InOwnDirection(updateFileName)});
}

std::string DownloadingFrom(std::string_view address)
{
    // Translators: a line of the download page; %1 is the web address the
    // update is being downloaded from (the first one, or a mirror).
    return FillIn(Translate("Downloading from: %1"), {InOwnDirection(address)});
}

std::string SaveFolderPrompt(std::string_view fileName)
{
    // Translators: the title of the folder dialog; %1 is the file's name.
    return FillIn(Translate("Select a folder to save %1"), {InOwnDirection(fileName)});
}

std::string FileSizeText(std::string_view kilobytes)
{
    const bool number = !kilobytes.empty() && kilobytes.size() <= 9 &&
                        std::all_of(kilobytes.begin(), kilobytes.end(), [](char c) { return c >= '0' && c <= '9'; });
    const unsigned long count = number ? std::stoul(std::string(kilobytes)) : 0;
    // Translators: %1 is the size in kilobytes as the PAD file gives it.
    return FillIn(TranslatePlural("%1 KB", "%1 KB", count), {kilobytes});
}

}  // namespace messages

}  // namespace quilvern
