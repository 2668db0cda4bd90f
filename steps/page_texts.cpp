#include "steps/page_texts.h"

#include "messages/wizard_messages.h"
#include "richtext/link_markup.h"
#include "text/text_routines.h"
#include "text/translation.h"
#include "transfer/shown_address.h"

namespace quilvern {

std::string WelcomeText(std::string_view padInfoUrl)
{
    // The pieces as the label holds them, each ending in CR LF (which the
    // label deletes).
    const std::string pieces[] = {
        Translate("<b>Welcome to the Quilvern update wizard.</b>"),
        "<p>",
        // Translators: <dynamic> becomes the program's name. The sentence
        // after this one follows in the same line: keep the final space.
        Translate("This wizard has been designed to help you update <dynamic> to the latest release. "),
        // Translators: <dynamic> becomes the program's name.
        Translate("Update information will be retrieved from the online PAD file for <dynamic>."),
        "<p>",
        Translate("The Portable Application Description, or PAD for short, is a data set that is used by "
                  "shareware authors to disseminate information to anyone interested in their software products."),
        "<p>",
        // Translators: the address of the PAD format's page follows on the
        // next line.
        Translate("For more information about PAD, please visit<br>"),
        "<link>" + std::string(padInfoUrl) + "</link>. ",
        "<p>",
        Translate("Before you continue make sure you have an Internet connection."),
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
    // real path and its link opens the file. A link is drawn in its own
    // direction by the label, and its text must stay the path alone.
    const std::string savedPath = EscapeMarkup(std::string(saveFolder) + "/" + std::string(updateFileName));
    const std::string name = InOwnDirection(appName);
    const std::string headline = Translate("<b>Download completed successfully</b>");
    // Translators: %1 is the saved file's path, a link on the default page.
    const char* savedTo = Translate("The update has been saved to:<br>%1.");
    if (remarks.empty()) {
        return headline + "<p>" + FillIn(savedTo, {"<link>" + savedPath + "</link>"}) + "<p>" +
               FillIn(Translate("Before you continue installing, please make sure you close the %1 program."), {name}) +
               "<p>" + FillIn(Translate("After %1 has been closed you can run the downloaded file."), {name});
    }
    return headline + "<p>" + FillIn(savedTo, {InOwnDirection(savedPath)}) + "<p>" + std::string(TrimControl(remarks));
}

std::string ThankYouText(std::string_view appName, std::string_view supportEmail)
{
    const std::string name = InOwnDirection(appName);
    std::string text =
        Translate("<b>Thank you for using Quilvern.</b>") + std::string("<p>") +
        FillIn(Translate("The installed version of %1 on your computer is currently up-to-date. Please remember to "
                         "check for new updates frequently."),
               {name}) +
        "<p>" +
        FillIn(Translate("If you have any problems or if you have any comments or suggestions regarding %1, please "
                         "do contact the author."),
               {name}) +
        "<p>";
    if (!supportEmail.empty())
        // Translators: %1 is the support address, shown as a link.
        text += FillIn(Translate("Support address: %1"), {"<link>mailto:" + EscapeMarkup(supportEmail) + "</link>"}) +
                "<br>";
    return text;
}

std::string FinishHint(std::string_view appName, bool hasInfoUrl)
{
    if (hasInfoUrl)
        return FillIn(Translate("For more information, please visit the %1 website."), {InOwnDirection(appName)});
    return Translate(messages::CloseWithFinish);
}

}  // namespace quilvern
