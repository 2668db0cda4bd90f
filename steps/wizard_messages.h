#pragma once
// Every text the steps show: the window's caption, the headlines, messages
// and hints, and the page texts they compose. The constants are the English
// message ids (the check tool quotes them as they are); the steps show them
// translated, and the composing functions translate whole sentences with
// numbered place holders. Values from the settings or the PAD file are
// written into markup so that they cannot add tags of their own, except the
// settings' remarks, which are markup by design.
#include "text/translation.h"

#include <string>
#include <string_view>

namespace quilvern {

namespace messages {

// A message of two lines: the English text with its CR LF, and each line a
// message of its own for the translators (a message holds no CR).
struct TwoLines {
    const char* First;
    const char* Second;
    const char* Text;  // First, CR LF, Second
};

inline constexpr const char* WindowCaption = MessageId("Quilvern Update Wizard");
inline constexpr const char* VerifyingConnection = MessageId("Verifying Internet connection");
inline constexpr TwoLines NotConnectedLines{
    MessageId("You are not connected to the Internet."), MessageId("Please make an Internet connection and try again."),
    "You are not connected to the Internet.\r\nPlease make an Internet connection and try again."};
inline constexpr const char* CloseWithCancel = MessageId("To close this Wizard, click Cancel.");
inline constexpr const char* RetrievingPad = MessageId("Retrieving PAD file information");
inline constexpr const char* PadNotAvailable = MessageId("The PAD file with update information is not available.");
inline constexpr const char* ComparingVersions = MessageId("Comparing versions");
inline constexpr const char* PadLacksInformation =
    MessageId("The PAD file with update information lacks essential information. Please contact the author.");
inline constexpr const char* CloseWithFinish = MessageId("To close the this Wizard, click Finish.");
inline constexpr const char* DownloadWithNext = MessageId("To download the latest version, click Next.");
inline constexpr const char* DownloadingUpdate = MessageId("Download update file");
inline constexpr TwoLines DownloadFailedLines{
    MessageId("There was an error downloading the update file."),
    MessageId("Please try again later of visit the website."),
    "There was an error downloading the update file.\r\nPlease try again later of visit the website."};
inline constexpr const char* DownloadFailed = DownloadFailedLines.Text;
inline constexpr const char* SaveFailedAtLocation =
    MessageId("There was an error saving the update file to the specified location.");
inline constexpr const char* SaveFailed = MessageId("There was an error saving the update file.");
inline constexpr const char* TryAgainOrCancel =
    MessageId("To try again click Next, or Cancel to close the this Wizard.");
inline constexpr const char* InstructionsHeadline = MessageId("Update instructions");
inline constexpr const char* FinishCaption = MessageId("Finish");

// The two lines in the user's language, joined by CR LF.
std::string Translated(const TwoLines& lines);

// The title line.
std::string CheckingVersionOf(std::string_view appName);
// The message when the PAD version is newer.
std::string NewVersionAvailable(std::string_view appName);
// The message, and the headline of the thank-you page, when it is not.
std::string UpToDateMessage(std::string_view appName);
std::string UpToDateHeadline(std::string_view appName);
// The message during the download.
std::string DownloadingFile(std::string_view updateFileName);
// The folder dialog's prompt.
std::string SaveFolderPrompt(std::string_view fileName);
// The file size row: the PAD file's size in kilobytes with the unit, whose
// form follows the number where the size is a number.
std::string FileSizeText(std::string_view kilobytes);

}  // namespace messages

// The page text at start; padInfoUrl is the PAD standard's page.
std::string WelcomeText(std::string_view padInfoUrl);

// The web site row: one link to the information page (empty link when
// none); a look-alike host name shows in its IDNA form.
std::string WebSiteLinkText(std::string_view infoUrl);

// The instructions page. Empty remarks give the default text with the saved
// file as a link; otherwise the saved path is plain text before the remarks
// (trimmed of codes 0 to 32).
std::string InstructionsText(std::string_view remarks, std::string_view saveFolder, std::string_view updateFileName,
                             std::string_view appName);

// The up-to-date page; the support address becomes a "mailto:" link when
// the PAD file has one.
std::string ThankYouText(std::string_view appName, std::string_view supportEmail);

// The finish page's hint line.
std::string FinishHint(std::string_view appName, bool hasInfoUrl);

}  // namespace quilvern
