#pragma once
// What the steps do to the window, and nothing more: the steps drive this
// page, the real window implements it on its widgets, and a recording page
// stands in for it in silent runs and in tests.
#include "pad/pad_fields.h"

#include <string>

// The controls the steps touch, named as the window names them.
enum class Control {
    Label1,        // step headline
    Label3,        // title line
    Label4,        // PAD version
    Label7,        // release date
    Label9,        // installed version
    Label10,       // change notes
    Label13,       // file size
    Label16,       // hint line
    Label17,       // message line
    Label18,       // step list entry 3
    Label19,       // step list entry 4
    Label20,       // step list entry 5
    Label22,       // update file name
    JvLinkLabel1,  // web site link
    JvLinkLabel2,  // welcome, instructions and thank-you texts
    ProgressBar1,
    Button1,  // Web site
    Button2,  // Next, later Finish
    Button3,  // Cancel
};

class WizardPage {
public:
    virtual ~WizardPage() = default;

    virtual void SetCaption(const std::string& caption) = 0;                // the window's
    virtual void SetLabelText(Control label, const std::string& text) = 0;  // changes only the text
    virtual void SetButtonCaption(Control button, const std::string& caption) = 0;
    virtual void SetVisible(Control control, bool visible) = 0;
    virtual void SetEnabled(Control control, bool enabled) = 0;
    // Step list entry 1 to 5.
    virtual void MarkStep(int entry) = 0;

    // The rich labels: replacing the text numbers its place holders anew.
    virtual void SetRichText(Control label, const std::string& markup) = 0;
    virtual void SetRichHeight(Control label, int height) = 0;
    virtual void UpdateDynamicTag(Control label, int number, const std::string& markup) = 0;

    virtual void SetProgress(int maximum, int position) = 0;

    // The date written in the user's short date format.
    virtual std::string ShortDate(const CalendarDate& date) = 0;

    virtual void ShowWindow() = 0;
    virtual void CloseWindow() = 0;
    // The standard error box (modal, titled "Quilvern").
    virtual void ShowErrorBox(const std::string& text) = 0;
    // The folder dialog with its prompt; "" when cancelled.
    virtual std::string ChooseFolder(const std::string& prompt) = 0;
    // An address, a "mailto:" address or a file, with its default handler.
    virtual void OpenAddress(const std::string& address) = 0;
    // Lets the window catch up; clicks that queued up are handled here.
    virtual void ProcessMessages() = 0;
};
