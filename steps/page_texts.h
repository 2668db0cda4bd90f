#pragma once
// The page texts the steps compose: the welcome, web site, instructions and
// thank-you texts and the finish hint. Values from the settings or the PAD
// file are written into markup so that they cannot add tags of their own,
// except the settings' remarks, which are markup by design.
#include <string>
#include <string_view>

namespace quilvern {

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
