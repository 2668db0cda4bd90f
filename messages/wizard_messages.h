#pragma once
// The texts of the steps' lines: the window's caption, the headlines,
// messages and hints (the page texts are steps/page_texts.h). The constants
// are the English message ids (the check tool quotes them as they are); the
// steps show them translated, and the composing functions translate whole
// sentences with numbered place holders.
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
inline constexpr const char* ContinueWithNext = MessageId("To continue, click Next.");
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
// Translators: Next's caption on the last page; "&" marks its mnemonic, a
// letter other than Web site's and Cancel's, which stand beside it.
inline constexpr const char* FinishCaption = MessageId("Fi&nish");

// The two lines in the user's language, joined by CR LF.
std::string Translated(const TwoLines& lines);

// The title line.
std::string CheckingVersionOf(std::string_view appName);
// A download failed on this computer itself (a limit, a missing library);
// reason in the system's words.
std::string LocalFailureStopped(std::string_view reason);
// The message when the PAD version is newer.
std::string NewVersionAvailable(std::string_view appName);
// The message, and the headline of the thank-you page, when it is not.
std::string UpToDateMessage(std::string_view appName);
std::string UpToDateHeadline(std::string_view appName);
// The message during the download.
std::string DownloadingFile(std::string_view updateFileName);
// The progress page's line with the address the update is downloaded from.
std::string DownloadingFrom(std::string_view address);
// The folder dialog's prompt.
std::string SaveFolderPrompt(std::string_view fileName);
// The file size row: the PAD file's size in kilobytes with the unit, whose
// form follows the number where the size is a number.
std::string FileSizeText(std::string_view kilobytes);

}  // namespace messages

}  // namespace quilvern
