#pragma once
// The wizard window: one fixed-size page with a step list, an information
// area, rich text with links, a message line and the buttons. It is the page
// the steps drive; the steps themselves and the state live outside it.
#include "steps/wizard_core.h"
#include "steps/wizard_page.h"

#include <QLabel>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>

class QFrame;
class QProgressBar;
class QPushButton;
class RecordingPage;
class TJvLinkLabel;

// A label that knows whether it grows with its text (captions without a
// fixed size) or keeps the size it was given.
class TLabel : public QLabel {
public:
    using QLabel::QLabel;
    bool AutoSize = false;
};

class TForm1 : public QWidget, public WizardPage {
    Q_OBJECT
public:
    // Builds the controls, then runs FormCreate before the window is first shown.
    explicit TForm1(StartInfo start, QWidget* parent = nullptr);
    // Builds the controls and shows the state the steps left on a recording
    // page; the steps then go on from there on this window.
    TForm1(WizardCore& core, const RecordingPage& state, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as the steps know them.
    QWidget* Panel1 = nullptr;             // button bar
    QWidget* Panel2 = nullptr;             // white header
    QWidget* Panel3 = nullptr;             // main area
    QWidget* Panel4 = nullptr;             // step list
    QFrame* Bevel1 = nullptr;              // line above the button bar
    QFrame* Bevel2 = nullptr;              // line under the header
    QFrame* Bevel3 = nullptr;              // line under the installed version
    QFrame* Bevel4 = nullptr;              // line left of the main area
    TLabel* Label1 = nullptr;              // step headline
    TLabel* Label2 = nullptr;              // caption "Your version:"
    TLabel* Label3 = nullptr;              // title line
    QLabel* Label4 = nullptr;              // PAD version
    TLabel* Label5 = nullptr;              // caption "PAD version:"
    TLabel* Label6 = nullptr;              // caption "Release date:"
    QLabel* Label7 = nullptr;              // release date
    TLabel* Label8 = nullptr;              // caption "Changes:"
    QLabel* Label9 = nullptr;              // installed version
    QLabel* Label10 = nullptr;             // change notes
    TLabel* Label11 = nullptr;             // step list entry 1
    TLabel* Label12 = nullptr;             // caption "File size:"
    QLabel* Label13 = nullptr;             // file size
    TLabel* Label14 = nullptr;             // caption "Web site:"
    TLabel* Label15 = nullptr;             // step list entry 2
    TLabel* Label16 = nullptr;             // hint line
    TLabel* Label17 = nullptr;             // message line
    TLabel* Label18 = nullptr;             // step list entry 3
    TLabel* Label19 = nullptr;             // step list entry 4
    TLabel* Label20 = nullptr;             // step list entry 5
    TLabel* Label21 = nullptr;             // caption "File name:"
    QLabel* Label22 = nullptr;             // update file name
    QLabel* Image1 = nullptr;              // emblem
    QLabel* Image2 = nullptr;              // mark of entry 1, source of every mark
    QLabel* Image3 = nullptr;              // mark of entry 2
    QLabel* Image4 = nullptr;              // mark of entry 3
    QLabel* Image5 = nullptr;              // mark of entry 4
    QLabel* Image6 = nullptr;              // mark of entry 5
    TJvLinkLabel* JvLinkLabel1 = nullptr;  // web site link
    TJvLinkLabel* JvLinkLabel2 = nullptr;  // welcome, instructions and thank-you texts
    QProgressBar* ProgressBar1 = nullptr;  // download progress, in the hint line's place
    QPushButton* Button1 = nullptr;        // Web site
    QPushButton* Button2 = nullptr;        // Next, later Finish
    QPushButton* Button3 = nullptr;        // Cancel

    // The steps this window shows.
    WizardCore& Core() { return *core_; }

    // Event handlers.
    void FormCreate();
    void Button1Click();  // Web site
    void Button2Click();  // Next, later Finish
    void Button3Click();  // Cancel
    void JvLinkLabel2LinkClick(TJvLinkLabel* sender, int linkNumber, const std::string& linkText);

    // The driver and its steps (in the core).
    void AdvanceWizard();
    bool RunStep(int step);

    // Gives the focus to Next (later Finish) when it can take it; called
    // whenever the steps have run.
    void FocusDefaultButton();

    // Shows text in a label, and lets the window catch up; an empty text
    // changes nothing.
    void ShowLabelText(QLabel* label, const std::string& text);
    // Opens an address with the system's default handler; "" does nothing.
    void OpenUrl(const std::string& address);

    bool ReadPadFields();
    bool DownloadFile(const std::string& address, const std::string& destination, bool withProgress);
    bool DownloadProgress(std::uint64_t progress, std::uint64_t progressMax);
    std::string BrowseForFolder(const std::string& title, int flags);

    // The welcome text JvLinkLabel2 holds at start.
    static std::string WelcomeText();

    // The page the steps drive.
    void SetCaption(const std::string& caption) override;
    void SetLabelText(Control label, const std::string& text) override;
    void SetButtonCaption(Control button, const std::string& caption) override;
    void SetVisible(Control control, bool visible) override;
    void SetEnabled(Control control, bool enabled) override;
    void MarkStep(int entry) override;
    void SetRichText(Control label, const std::string& markup) override;
    void SetRichHeight(Control label, int height) override;
    void UpdateDynamicTag(Control label, int number, const std::string& markup) override;
    void SetProgress(int maximum, int position) override;
    std::string ShortDate(const CalendarDate& date) override;
    void ShowWindow() override;
    void CloseWindow() override;
    void ShowErrorBox(const std::string& text) override;
    std::string ChooseFolder(const std::string& prompt) override;
    void OpenAddress(const std::string& address) override;
    void ProcessMessages() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    void Apply(const RecordingPage& state);
    QWidget* Widget(Control control) const;
    TJvLinkLabel* RichLabel(Control control) const;

    std::unique_ptr<WizardCore> ownCore_;  // when the window runs the steps from the start
    WizardCore* core_;
};

// Sets a label's text for display; captions without a fixed size grow with it.
void SetLabelCaption(QLabel* label, const std::string& text);

// The date in the user's short date format (the system locale's).
std::string ShortDateText(const CalendarDate& date);
