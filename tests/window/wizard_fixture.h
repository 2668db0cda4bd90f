/*
 * Test fixture that runs a wizard window inside the test process and records what it asks of the
 * desktop. SetUp() replaces three desktop hooks with lambdas that write to this object's vectors,
 * Start() builds the window, and tests then click its buttons and read its labels and run record.
 * Server content, installed version and options have to be in place before Start(), because the
 * window is built from them.
 */
#pragma once
// Drives the real wizard window offscreen against a loopback server, with
// the desktop (folder dialog, address opener, error box, process end)
// scripted by the test.
#include "build_settings.h"
#include "scratch_folder.h"
#include "steps/process_end.h"
#include "window/caption_label.h"
#include "window/desktop.h"
#include "window/link_label.h"
#include "window/value_label.h"
#include "window/vector_picture.h"
#include "window/wizard_window.h"
#include "wizard_run.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <QTimer>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace quilvern;

namespace fs = std::filesystem;

// Turns newlines into spaces and squeezes each run of spaces to one, so "a\n  b" becomes "a b" and
// expectations need not depend on line breaks. A leading run still leaves one space.
inline std::string Flatten(std::string text)
{
    for (char& c : text)
        if (c == '\n') c = ' ';
    std::string out;
    for (char c : text)
        if (!(c == ' ' && !out.empty() && out.back() == ' ')) out += c;
    return out;
}

class WizardTest : public WizardRun {
protected:
    void SetUp() override
    {
        WizardRun::SetUp();
        Desktop().ShowErrorBox = [this](QWidget*, const std::string& text) { errors.push_back(text); };
        Desktop().OpenAddress = [this](const std::string& address) { opened.push_back(address); };
        Desktop().ChooseFolder = [this](QWidget*, const std::string& prompt, const std::function<QPoint(int, int)>&) {
            prompts.push_back(prompt);
            // With no choice queued the answer is an empty string, which stands for a cancelled
            // dialog. Otherwise choices are used up in order.
            if (folderChoices.empty()) return std::string();
            std::string choice = folderChoices.front();
            folderChoices.erase(folderChoices.begin());
            return choice;
        };
    }
    void TearDown() override
    {
        // The window goes while the hooks still point at live vectors. The hooks capture this, so
        // they must not outlive the fixture.
        form.reset();
        ResetDesktopSeams();
        WizardRun::TearDown();
    }

    void Start(const std::vector<std::string>& extra = {}) { form = std::make_unique<WizardWindow>(Started(extra)); }

    // Reads through form, so it is valid only between Start() and form.reset(); a closed window
    // still counts.
    RunRecord& Record() { return form->Core().Record(); }

    void ClickNext() { QTest::mouseClick(form->ButtonFor(Button::Next), Qt::LeftButton); }

    static std::string Text(const QLabel* label) { return label->text().toStdString(); }
    // A button's caption without its mnemonic marker.
    static std::string Caption(const QPushButton* button) { return button->text().remove(u'&').toStdString(); }
    VectorPicture::Kind Mark(StepEntry entry) const { return form->StepMark(entry)->PictureKind(); }
    bool Done(StepEntry entry) const { return Mark(entry) == VectorPicture::Kind::Tick; }
    std::string Shown() const { return Flatten(form->Links(LinkText::Page)->ShownText()); }

    std::unique_ptr<WizardWindow> form;
    std::vector<std::string> errors, opened, prompts, folderChoices;
};
