#include "steps/wizard_messages.h"

#include "richtext/link_markup.h"
#include "text/text_routines.h"
#include "transfer/shown_address.h"

namespace quilvern {

std::string WelcomeText(std::string_view padInfoUrl)
{
    const std::string pieces[] = {
        "<b>Welcome to the Quilvern update wizard.</b>",
        "<p>",
        "This wizard has been designed to help you update <dynamic> to the latest release. ",
        "Update information will be retrieved from the online PAD file for <dynamic>.",
        "<p>",
        std::string("The Portable Application Description, or PAD for short, is a data set that is used by "
                    "shareware authors to disseminate information to anyone interested in their software products."),
        "<p>",
        "For more information about PAD, please visit<br>",
        "<link>" + std::string(padInfoUrl) + "</link>. ",
        "<p>",
        "Before you continue make sure you have an Internet connection.",
    };
    std::string text;
    for (const auto& piece : pieces) text += piece + "\r\n";
    return text;
}

std::string WebSiteLinkText(std::string_view infoUrl)
{
    return "<link>" + EscapeMarkup(ShownAddress(infoUrl)) + "</link>";
}

std::string InstructionsText(std::string_view remarks, std::string_view saveFolder, std::string_view updateFileName,
                             std::string_view appName)
{
    // The saved path uses this system's folder separator, so that it is the
    // real path and its link opens the file.
    const std::string savedPath = EscapeMarkup(std::string(saveFolder) + "/" + std::string(updateFileName));
    const std::string name(appName);
    // The texts stay laid out as they are composed.
    // clang-format off
    if (remarks.empty()) {
        return "<b>Download completed successfully</b><p>"
               "The update has been saved to:<br><link>" + savedPath + "</link>.<p>"
               "Before you continue installing, please make sure you close the " + name + " program.<p>"
               "After " + name + " has been closed you can run the downloaded file.";
    }
    return "<b>Download completed successfully</b><p>The update has been saved to:<br>" + savedPath + ".<p>" +
           std::string(TrimControl(remarks));
}

std::string ThankYouText(std::string_view appName, std::string_view supportEmail)
{
    const std::string name(appName);
    std::string text = "<b>Thank you for using Quilvern.</b><p>"
                       "The installed version of " + name + " on your computer is currently up-to-date. "
                       "Please remember to check for new updates frequently."
                       "<p>"
                       "If you have any problems or if you have any comments or suggestions "
                       "regarding " + name + ", please do contact the author."
                       "<p>";
    // clang-format on
    if (!supportEmail.empty()) text += "Support address: <link>mailto:" + EscapeMarkup(supportEmail) + "</link><br>";
    return text;
}

std::string FinishHint(std::string_view appName, bool hasInfoUrl)
{
    if (hasInfoUrl) return "For more information, please visit the " + std::string(appName) + " website.";
    return messages::CloseWithFinish;
}

namespace messages {

std::string CheckingVersionOf(std::string_view appName)
{
    return "Check the latest version of: " + std::string(appName);
}

std::string NewVersionAvailable(std::string_view appName)
{
    return "A new version of " + std::string(appName) + " is available!";
}

std::string UpToDateMessage(std::string_view appName)
{
    return std::string(appName) + " is up-to-date.";
}

std::string UpToDateHeadline(std::string_view appName)
{
    return std::string(appName) + " is up-to-date";
}

std::string DownloadingFile(std::string_view updateFileName)
{
    return "Downloading file: " + std::string(updateFileName);
}

std::string SaveFolderPrompt(std::string_view fileName)
{
    return "Select a folder to save " + std::string(fileName);
}

}  // namespace messages

}  // namespace quilvern
