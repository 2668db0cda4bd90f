#include "desktop_fixture.h"

#include <QAccessible>
#include <QCheckBox>

#include "richtext/text_contrast.h"
#include "steps/skipped_version.h"
#include "window/readable_colour.h"

namespace {

TEST_F(DesktopTest, WelcomeLinkOpensOnAClickAnywhereOnIt)
{
    ServePad({});
    StartAs("Sample Notes");
    const auto link = form->Links(LinkText::Page)->LinkRect(0);
    ASSERT_TRUE(link.has_value());
    // The message line lies over the lower part of the welcome text: it must
    // not take the click.
    for (const QPoint point : {link->topLeft() + QPoint(2, 1), link->center(), link->bottomRight() - QPoint(2, 1)}) {
        opened.clear();
        QTest::mouseClick(form->windowHandle(), Qt::LeftButton, {}, InWindow(form->Links(LinkText::Page), point));
        EXPECT_EQ(opened, (std::vector<std::string>{quilvern::build::PadInfoUrl}))
            << "at " << point.x() << "," << point.y();
    }
    EXPECT_EQ(form->childAt(InWindow(form->Links(LinkText::Page), link->center())), form->Links(LinkText::Page));
}

TEST_F(DesktopTest, KeyboardAloneRunsTheWholeWizard)
{
    ServePad({});
    StartAs("Sample Notes");
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));
    EXPECT_TRUE(form->ButtonFor(Button::Next)->isDefault());
    EXPECT_TRUE(form->testAttribute(Qt::WA_KeyboardFocusChange));  // the focus shows from the start
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Next >");

    Key(Qt::Key_Return);
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));

    folderChoices = {root + "/saved"};
    Key(Qt::Key_Enter);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    // Cancel went away, and Web site took its place: the focus is on Finish.
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));

    Key(Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Record().Cancelled);
    EXPECT_EQ(Record().ExitCode, ExitCode::Done);
    EXPECT_TRUE(opened.empty());
}

TEST_F(DesktopTest, EscapeIsCancelWhileCancelCanBeClicked)
{
    ServePad({});
    StartAs("Sample Notes");
    Key(Qt::Key_Escape);
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

// Cancel is disabled there: Escape is Finish, as in the desktop's wizards.
TEST_F(DesktopTest, EscapeOnTheFinishPageClosesAsFinishDoes)
{
    PadContent pad;
    pad.InfoUrl.clear();
    pad.DownloadPath.clear();  // incomplete: the finish page without web site
    ServePad(pad);
    StartAs("Sample Notes");
    Key(Qt::Key_Return);
    Key(Qt::Key_Return);
    ASSERT_FALSE(form->ButtonFor(Button::Cancel)->isEnabled());
    ASSERT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(Record().Cancelled);
    EXPECT_EQ(Record().ExitCode, ExitCode::Done);
}

TEST_F(DesktopTest, EnterPressesTheFocusedButton)
{
    ServePad({});
    StartAs("Sample Notes");
    form->ButtonFor(Button::Cancel)->setFocus(Qt::TabFocusReason);
    Key(Qt::Key_Return);
    EXPECT_TRUE(Record().Cancelled);
    EXPECT_EQ(server.Hits("/pad.xml"), 0);
}

TEST_F(DesktopTest, TabReachesTheWelcomeLinkAndEnterOpensIt)
{
    ServePad({});
    StartAs("Sample Notes");
    std::vector<QWidget*> order;
    for (int i = 0; i < 4; ++i) {
        Key(Qt::Key_Tab);
        order.push_back(QApplication::focusWidget());
    }
    // Next, Cancel, the welcome link, and round to Next again.
    EXPECT_EQ(order, (std::vector<QWidget*>{form->ButtonFor(Button::Cancel), form->Links(LinkText::Page),
                                            form->ButtonFor(Button::Next), form->ButtonFor(Button::Cancel)}));
    Key(Qt::Key_Backtab);
    Key(Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), form->Links(LinkText::Page));
    EXPECT_EQ(form->Links(LinkText::Page)->FocusedLink(), 0);
    Key(Qt::Key_Return);
    EXPECT_EQ(opened, (std::vector<std::string>{quilvern::build::PadInfoUrl}));
    EXPECT_EQ(Record().NextStep, Step::VerifyConnection);  // Enter on the link is not Next
    Key(Qt::Key_Space);
    EXPECT_EQ(opened.size(), 2u);
}

// While a transfer runs, Next may be disabled and the focus would pass to
// Cancel, where Enter or Space cancels: pressed to get going, or twice, they
// must do nothing. The cursor and a busy (or counting) bar in the hint's
// place show that the wizard is busy, from the start of each transfer.
TEST_F(DesktopTest, EnterAndSpaceWhileATransferRunsDoNothing)
{
    // The PAD file and the update come slowly, so that keys arrive meanwhile.
    LoopbackServer slow;
    slow.Http().Get("/pad.xml", [&](const httplib::Request&, httplib::Response& response) {
        if (!slow.PauseUnlessStopping(std::chrono::milliseconds(600))) return;
        response.set_content(PadText(PadContent{}, slow.Url("/update.zip")), "text/xml");
    });
    slow.Http().Get("/update.zip", [&](const httplib::Request&, httplib::Response& response) {
        response.set_content_provider(100 * 1000, "application/octet-stream",
                                      [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                          if (!slow.PauseUnlessStopping(std::chrono::milliseconds(10))) return false;
                                          const std::string piece(1000, 'u');
                                          (void)offset;
                                          return sink.write(piece.data(), piece.size());
                                      });
    });
    ASSERT_TRUE(slow.Start());
    const std::vector<std::string> parameters = {"-a:Sample Notes", "-v:1.0", "-p:" + slow.Url("/pad.xml")};
    form = std::make_unique<WizardWindow>(StartInfo{root + "/app/quilvern", parameters});
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));

    struct Seen {
        Step step;
        QWidget* focus;
        Qt::CursorShape cursor;
        bool busyBar;  // shown, busy or counting: a sign of work from the transfer's start
        bool hintShown;
        std::string detail;  // the line under the bar
    };
    std::vector<Seen> seen;
    QTimer keys;
    keys.setInterval(40);
    QObject::connect(&keys, &QTimer::timeout, [&] {
        const Step step = Record().NextStep;
        if (step != Step::VerifyConnection && !(step == Step::DownloadUpdate && form->ProgressBar()->isVisible()))
            return;
        QLabel* detail = form->LineLabel(TextLine::ProgressDetail);
        seen.push_back({step, QApplication::focusWidget(), form->cursor().shape(), form->ProgressBar()->isVisible(),
                        form->CaptionLine(TextLine::Hint)->isVisible(),
                        detail->isVisible() ? detail->text().toStdString() : std::string()});
        for (const int key : {Qt::Key_Return, Qt::Key_Space, Qt::Key_Enter}) Key(key);
    });
    keys.start();
    Key(Qt::Key_Return);  // the PAD file: connection, information, versions
    EXPECT_EQ(Record().NextStep, Step::DownloadUpdate);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));
    folderChoices = {root + "/saved"};
    Key(Qt::Key_Return);  // the update
    keys.stop();

    EXPECT_FALSE(Record().Cancelled);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    EXPECT_EQ(ReadWholeFile(root + "/saved/update.zip").size(), 100u * 1000u);
    EXPECT_EQ(form->cursor().shape(), Qt::ArrowCursor);
    EXPECT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));  // Finish, as before
    int during[2] = {0, 0};
    for (const Seen& s : seen) {
        ++during[s.step == Step::VerifyConnection ? 0 : 1];
        EXPECT_EQ(s.cursor, Qt::BusyCursor);
        EXPECT_FALSE(qobject_cast<QPushButton*>(s.focus)) << "a button had the focus";
        EXPECT_NE(s.focus, form->ProgressBar()) << "the bar cannot show the focus";
        EXPECT_TRUE(s.busyBar) << "no bar while a transfer runs";
        EXPECT_FALSE(s.hintShown) << "a hint to click while a transfer runs";
    }
    std::vector<std::string> details;
    for (const Seen& s : seen)
        if (s.step == Step::DownloadUpdate && !s.detail.empty()) details.push_back(s.detail);
    ASSERT_FALSE(details.empty()) << "no line under the bar";
    EXPECT_NE(details.back().find(" of 100 kB"), std::string::npos) << details.back();
    EXPECT_FALSE(form->LineLabel(TextLine::ProgressDetail)->isVisible());
    EXPECT_GE(during[0], 3) << "keys while the PAD file was fetched";
    EXPECT_GE(during[1], 3) << "keys while the update was downloaded";
    EXPECT_TRUE(opened.empty());
}

// Tab walks the page's focus chain round; every stop is a control in view
// that looks different with the focus than without it.
void ExpectEveryTabStopShowsFocus(WizardWindow& form, const char* page)
{
    SCOPED_TRACE(page);
    std::vector<QWidget*> stops;
    std::vector<QImage> focused;
    for (int i = 0; i < 12; ++i) {
        QTest::keyClick(form.windowHandle(), Qt::Key_Tab);
        QWidget* now = QApplication::focusWidget();
        ASSERT_NE(now, nullptr);
        if (std::find(stops.begin(), stops.end(), now) != stops.end()) continue;
        stops.push_back(now);
        focused.push_back(now->grab().toImage());
    }
    ASSERT_GE(stops.size(), 2u);
    for (std::size_t i = 0; i < stops.size(); ++i) {
        QWidget* stop = stops[i];
        const std::string name =
            stop->metaObject()->className() + std::string(" ") + stop->accessibleName().toStdString();
        EXPECT_TRUE(stop->isVisible()) << name;
        EXPECT_NE(stop, form.ProgressBar()) << name;
        if (stop == form.Links(LinkText::WebSite) && form.Links(LinkText::Page)->isVisible()) {
            EXPECT_FALSE(form.Links(LinkText::Page)->geometry().intersects(stop->geometry()))
                << "the covered web site row takes the focus";
        }
        // Now without the focus (the next stop has it).
        stops[(i + 1) % stops.size()]->setFocus(Qt::TabFocusReason);
        EXPECT_NE(stop->grab().toImage(), focused[i]) << name << " shows no focus";
    }
}

TEST_F(DesktopTest, EveryTabStopShowsItsFocusAndNothingCoveredTakesIt)
{
    RunToInstructions("Sample Notes");
    ExpectEveryTabStopShowsFocus(*form, "instructions");
    form.reset();
    RunToThankYou("Sample Notes", "help@sample.example");
    ExpectEveryTabStopShowsFocus(*form, "thank-you");
    form.reset();
    // A remark too long for the page: the text scrolls and is a stop of its own.
    installed = "1.0";
    ServePad({});
    std::string remarks;
    for (int i = 0; i < 40; ++i) remarks += "Please close every window of the program first. ";
    const std::vector<std::string> parameters = {"-a:Sample Notes", "-v:" + installed, "-p:" + server.Url("/pad.xml"),
                                                 "-r:" + remarks};
    form = std::make_unique<WizardWindow>(StartInfo{root + "/app/quilvern", parameters});
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ClickNext();
    folderChoices = {root + "/saved"};
    ClickNext();
    ASSERT_TRUE(form->Links(LinkText::Page)->IsScrolling()) << form->Links(LinkText::Page)->ShownText();
    ExpectEveryTabStopShowsFocus(*form, "instructions with a long remark");
}

// Change notes longer than their row scroll: Tab reaches them with a ring
// round them, the keys scroll them, a screen reader reads them whole; once
// the instructions text covers them they are no stop.
TEST_F(DesktopTest, LongChangeNotesScrollByKeyboardAndShowTheirFocus)
{
    PadContent pad;
    pad.ChangeInfo.clear();
    for (int i = 0; i < 40; ++i) pad.ChangeInfo += "Fixed the printing of page " + std::to_string(i) + ".\r\n";
    ServePad(pad);
    StartAs("Sample Notes");
    ClickNext();
    ASSERT_EQ(form->Core().Record().NextStep, Step::DownloadUpdate);
    ValueLabel* notes = form->ValueLine(TextLine::ChangeNotes);
    ASSERT_TRUE(notes->isVisible());
    ASSERT_TRUE(notes->IsScrolling());
    ExpectEveryTabStopShowsFocus(*form, "update available with long notes");
    for (int i = 0; i < 12 && QApplication::focusWidget() != notes; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), notes) << "Tab never reaches the notes";

    const int page = static_cast<int>(notes->ShownLines().size());
    ASSERT_GE(page, 3);
    EXPECT_EQ(notes->ShownLines().front().toStdString(), "Fixed the printing of page 0.");
    Key(Qt::Key_Down);
    EXPECT_EQ(notes->FirstShownLine(), 1);
    Key(Qt::Key_PageDown);
    EXPECT_EQ(notes->FirstShownLine(), 1 + page);
    Key(Qt::Key_Up);
    EXPECT_EQ(notes->FirstShownLine(), page);
    Key(Qt::Key_End);
    EXPECT_EQ(notes->ShownLines().back().toStdString(), "Fixed the printing of page 39.");
    Key(Qt::Key_PageUp);
    EXPECT_EQ(notes->FirstShownLine(), 40 - 2 * page);
    Key(Qt::Key_Home);
    EXPECT_EQ(notes->FirstShownLine(), 0);
    QAccessibleInterface* spoken = QAccessible::queryAccessibleInterface(notes);
    ASSERT_NE(spoken, nullptr);
    EXPECT_EQ(spoken->text(QAccessible::Name).count(QStringLiteral("Fixed the printing")), 40);
    EXPECT_TRUE(spoken->state().focusable);
    EXPECT_TRUE(spoken->state().focused);
    EXPECT_FALSE(spoken->state().invisible);

    // Enter in the notes goes on, as from any place that is not a button.
    folderChoices = {root + "/saved"};
    ASSERT_EQ(QApplication::focusWidget(), notes);
    Key(Qt::Key_Return);
    ASSERT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    EXPECT_FALSE(notes->isVisible()) << "the covered notes show";
    ExpectEveryTabStopShowsFocus(*form, "instructions over long notes");
}

// Alt with a letter of the caption, as the desktop's wizards have them; the
// captions themselves stay as they are. (The keys themselves, pressed on a
// real X server: tools/desktop_window_check.sh.)
TEST_F(DesktopTest, ButtonsHaveTheirMnemonics)
{
    ServePad({});
    StartAs("Sample Notes");
    struct Case {
        QPushButton* button;
        const char* caption;
        QKeySequence keys;
    };
    const Case start[] = {
        {form->ButtonFor(Button::Next), "Next >", QKeySequence(Qt::ALT | Qt::Key_N)},
        {form->ButtonFor(Button::Cancel), "Cancel", QKeySequence(Qt::ALT | Qt::Key_C)},
        {form->ButtonFor(Button::WebSite), "Web site", QKeySequence(Qt::ALT | Qt::Key_W)},
    };
    for (const Case& c : start) {
        EXPECT_EQ(Caption(c.button), c.caption);
        EXPECT_EQ(c.button->shortcut(), c.keys) << c.caption;
    }
    // Finish keeps Alt+N.
    Key(Qt::Key_Return);
    folderChoices = {root + "/saved"};
    Key(Qt::Key_Return);
    ASSERT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    EXPECT_EQ(form->ButtonFor(Button::Next)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_N));
    // The accessible name is the caption, without the marker.
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(form->ButtonFor(Button::Next))->text(QAccessible::Name).toStdString(),
        "Finish");
}

// "Do not remind me of this version" by keyboard alone: Shift+Tab from Next
// reaches it, Space and Alt+R toggle it, Escape cancels and keeps the choice.
// It stands on the page that offers the update only.
TEST_F(DesktopTest, TheSkipBoxIsReachedAndToggledByKeyboard)
{
    ServePad({});
    StartAs("Sample Notes");
    QCheckBox* box = form->ChoiceBox(Choice::SkipVersion);
    EXPECT_FALSE(box->isVisible());
    Key(Qt::Key_Return);
    ASSERT_EQ(form->Core().Record().NextStep, Step::DownloadUpdate);
    ASSERT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(box->text().remove(u'&').toStdString(), "Do not remind me of this version");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->text(QAccessible::Name).toStdString(),
              "Do not remind me of this version");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(box)->role(), QAccessible::CheckBox);
    EXPECT_EQ(box->shortcut(), QKeySequence(Qt::ALT | Qt::Key_R));
    // Inside the button bar, clear of Next.
    EXPECT_LE(box->geometry().right(), form->ButtonFor(Button::Next)->geometry().left() - 4);

    ASSERT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));
    Key(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), box);
    Key(Qt::Key_Space);
    EXPECT_TRUE(box->isChecked());
    Key(Qt::Key_Space);
    EXPECT_FALSE(box->isChecked());
    Key(Qt::Key_Space);
    // (Alt+R itself, pressed on a real X server: the desktop process test.)
    Key(Qt::Key_Escape);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(ReadSkippedVersion(server.Url("/pad.xml")).Version, "2.0");
}

// Only one control looks focused: Next shows as the default button only
// while Enter would press it.
TEST_F(DesktopTest, NextIsTheDefaultOnlyWhileNoOtherButtonOrLinkHasTheFocus)
{
    ServePad({});
    StartAs("Sample Notes");
    EXPECT_TRUE(form->ButtonFor(Button::Next)->isDefault());
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Cancel));
    EXPECT_FALSE(form->ButtonFor(Button::Next)->isDefault());
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->Links(LinkText::Page));
    EXPECT_FALSE(form->ButtonFor(Button::Next)->isDefault());
    Key(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));
    EXPECT_TRUE(form->ButtonFor(Button::Next)->isDefault());
}

// The focused link has a ring in a colour that stands out (3:1) from the
// background, drawn solid all round the link.
TEST_F(DesktopTest, AFocusedLinkHasAClearRing)
{
    ServePad({});
    StartAs("Sample Notes");
    const QImage unfocused = form->Links(LinkText::Page)->grab().toImage();
    Key(Qt::Key_Backtab);
    ASSERT_EQ(form->Links(LinkText::Page)->FocusedLink(), 0);
    const QImage focused = form->Links(LinkText::Page)->grab().toImage();
    const QRect link = form->Links(LinkText::Page)->LinkRects(0).front();
    const QColor background = BackgroundBehind(form->MainArea());
    int ring = 0;
    for (int x = link.left(); x <= link.right(); ++x)
        for (const int y : {link.top(), link.bottom()})
            if (focused.pixelColor(x, y) != unfocused.pixelColor(x, y) &&
                ContrastOf(focused.pixelColor(x, y), background) >= GraphicContrast)
                ++ring;
    EXPECT_GE(ring, 2 * link.width() - 4) << "the ring is faint or broken";
}

}  // namespace
