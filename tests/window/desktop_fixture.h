#pragma once
// The wizard window on a desktop: started with a program name of the test's
// choice, shown and active, so that keys and clicks reach it as a person's
// would (through the window, to whatever control lies at the point or has
// the focus).
#include "wizard_fixture.h"

#include <QWindow>

class DesktopTest : public WizardTest {
protected:
    void StartAs(const std::string& appName)
    {
        const std::vector<std::string> parameters = {"-a:" + appName, "-v:" + installed,
                                                     "-p:" + server.Url("/pad.xml")};
        form = std::make_unique<WizardWindow>(StartInfo{root + "/app/quilvern", parameters});
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }

    // Where a point of a control is in the window.
    QPoint InWindow(const QWidget* control, QPoint point) const { return control->mapTo(form.get(), point); }

    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(form->windowHandle(), static_cast<Qt::Key>(key), modifiers);
    }

    // The whole run to the instructions page, Next pressed with the mouse.
    void RunToInstructions(const std::string& appName)
    {
        ServePad({});
        StartAs(appName);
        ClickNext();
        folderChoices = {root + "/saved"};
        ClickNext();
        ASSERT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    }

    // Up to date, on the thank-you page, whose text names the support address.
    void RunToThankYou(const std::string& appName, const std::string& supportEmail)
    {
        installed = "2.0";
        PadContent pad;
        pad.SupportEmail = supportEmail;
        ServePad(pad);
        StartAs(appName);
        ClickNext();
        ClickNext();
    }
};
