#pragma once
// The wizard window: one fixed-size page with a step list, an information
// area, rich text with links, a message line and the buttons. Its routines
// are the wizard's steps; the state lives in the run record.
#include "download.h"
#include "step_driver.h"

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QPushButton;
class TJvLinkLabel;

// What the program is started with.
struct StartInfo {
    std::string OwnExecutable;            // the wizard's full path
    std::vector<std::string> Parameters;  // the command line without the program name
};

class TForm1 : public QWidget, public WizardSteps {
    Q_OBJECT
public:
    // Builds the controls, then runs FormCreate before the window is first shown.
    explicit TForm1(StartInfo start, QWidget* parent = nullptr);
    ~TForm1() override;

    // Controls, named as the steps know them.
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QWidget* Panel4 = nullptr;
    QFrame* Bevel1 = nullptr;
    QFrame* Bevel2 = nullptr;
    QFrame* Bevel3 = nullptr;
    QFrame* Bevel4 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label9 = nullptr;
    QLabel* Label10 = nullptr;
    QLabel* Label11 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    QLabel* Label14 = nullptr;
    QLabel* Label15 = nullptr;
    QLabel* Label16 = nullptr;
    QLabel* Label17 = nullptr;
    QLabel* Label18 = nullptr;
    QLabel* Label19 = nullptr;
    QLabel* Label20 = nullptr;
    QLabel* Label21 = nullptr;
    QLabel* Label22 = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QLabel* Image3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Image5 = nullptr;
    QLabel* Image6 = nullptr;
    TJvLinkLabel* JvLinkLabel1 = nullptr;
    TJvLinkLabel* JvLinkLabel2 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;

    // Event handlers.
    void FormCreate();
    void Button1Click();  // Web site
    void Button2Click();  // Next, later Finish
    void Button3Click();  // Cancel
    void JvLinkLabel2LinkClick(TJvLinkLabel* sender, int linkNumber, const std::string& linkText);

    // The driver and its steps.
    void AdvanceWizard();
    bool RunStep(int step) override;
    void CloseWindow() override;

    // Gives the focus to Next (later Finish) when it can take it; called
    // whenever the steps have run.
    void FocusDefaultButton();

    // Shows text in a label, and lets the window catch up; an empty text
    // changes nothing.
    void ShowLabelText(QLabel* label, const std::string& text);
    // Marks step list entry 1 to 5.
    void MarkStep(int entry);
    // Opens an address with the system's default handler; "" does nothing.
    void OpenUrl(const std::string& address);

    bool ReadPadFields();
    bool DownloadFile(const std::string& address, const std::string& destination, bool withProgress);
    bool DownloadProgress(std::uint64_t progress, std::uint64_t progressMax);
    std::string BrowseForFolder(const std::string& title, int flags);

    // The welcome text JvLinkLabel2 holds at start.
    static std::string WelcomeText();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildControls();
    bool DownloadFile(const std::string& address, const std::string& destination, bool withProgress,
                      AddressTrust trust, std::uint64_t maxBytes);
    bool VerifyConnection();
    void ShowError(const std::exception& error);

    bool SettingsIntakeStep();
    bool WelcomeStep();
    bool VerifyConnectionStep();
    bool RetrievePadStep();
    bool CompareVersionsStep();
    bool DownloadUpdateStep();
    bool InstructionsStep();
    bool UpToDateStep();
    bool FinishStep();

    StartInfo start_;
    // Set by a step that asks not to process messages after it.
    bool skipMessagesAfterStep_ = false;
    // True while the driver runs its steps.
    bool driving_ = false;
};

// Sets a label's text for display; captions without a fixed size grow with it.
void SetLabelCaption(QLabel* label, const std::string& text);
