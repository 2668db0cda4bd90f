#pragma once
// The information rows of the main area, top to bottom: a caption, and
// beside it a value (a text line) or a link (the web site). The window lays
// them out in this order, each as high as its lines in the fonts it shows
// them in, and the steps show a PAD value the row names as it stands, so a
// new row is one entry here.
#include "pad/pad_fields.h"
#include "steps/wizard_page.h"
#include "text/translation.h"

#include <cstddef>
#include <string_view>

namespace quilvern {

struct InformationRow {
    TextLine Line{};        // the value's line, unless a link
    LinkText Link{};        // the link's text, if a link
    const char* Caption{};  // the message id of the caption
    int Lines = 1;          // a value of one line reads "unknown" until known; longer ones start empty
    bool IsLink = false;
    bool Bold = false;
    // A value from the PAD file: hidden until the file is read, in the
    // palette's link colour (a link colours itself).
    bool FromPad = true;
    bool RuleBelow = false;  // a separator follows the row
    // The row takes the page's free space below the rows above it, down to
    // the message line, and its value scrolls where it is longer.
    bool Scrolls = false;
    // The PAD field the row shows as it stands; rows whose value is made
    // from the fields (a date, a size, a name) leave it empty.
    std::string_view PadFieldValues::*Shows = nullptr;
};

inline constexpr InformationRow InformationRows[] = {
    // Translators: the captions of the information rows end before their
    // values, 70 pixels from their start: keep them short.
    {.Line = TextLine::InstalledVersion,
     .Caption = MessageId("Your version:"),
     .Bold = true,
     .FromPad = false,
     .RuleBelow = true},
    {.Line = TextLine::PadVersion,
     .Caption = MessageId("PAD version:"),
     .Bold = true,
     .Shows = &PadFieldValues::ProgramVersion},
    {.Line = TextLine::ReleaseDate, .Caption = MessageId("Release date:")},
    {.Line = TextLine::FileName, .Caption = MessageId("File name:")},
    {.Line = TextLine::FileSize, .Caption = MessageId("File size:")},
    {.Link = LinkText::WebSite, .Caption = MessageId("Web site:"), .IsLink = true},
    {.Line = TextLine::ChangeNotes,
     .Caption = MessageId("Changes:"),
     .Lines = 4,
     .Scrolls = true,
     .Shows = &PadFieldValues::ChangeInfo},
};
inline constexpr std::size_t InformationRowCount = std::size(InformationRows);

}  // namespace quilvern
