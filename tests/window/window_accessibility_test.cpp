/*
 * Reads the wizard's window through Qt's QAccessible interfaces, as a screen reader does, and
 * checks roles, names, descriptions, relations and states against what the pages show. Tests of a
 * whole page flatten the interface tree into a list with Walk and Tree, then search it with Find
 * or FindStarting; the others query the interface of a single widget. The list is a snapshot:
 * after a step that changes the page, its names are out of date and it has to be built again. The
 * window has to be started before form is used, and the window tests do that first.
 */
#include "desktop_fixture.h"
#include "window/window_accessibility.h"

#include <QAccessible>

namespace {

// The role and name are copies from the time of the walk. The item is borrowed: Qt keeps the
// interface and drops it with the object it describes, so a Node must not be used after the window
// is gone.
struct Node {
    QAccessible::Role role;
    std::string name;
    QAccessibleInterface* item;
};

// Every interface below the window, in tree order.
void Walk(QAccessibleInterface* item, std::vector<Node>& nodes)
{
    // Depth first, with a child stored before its own descendants. This order decides which node
    // the searches return when two share a role and name: the earlier one.
    for (int i = 0; i < item->childCount(); ++i) {
        QAccessibleInterface* child = item->child(i);
        // An interface may give null for an index; without this check the next line would
        // dereference it.
        if (!child) continue;
        // Moving up from a child must lead back to where the walk came from, or a reader would
        // lose its place. EXPECT rather than ASSERT lets the walk go on and report each mismatch.
        EXPECT_EQ(child->parent(), item) << child->text(QAccessible::Name).toStdString();
        nodes.push_back({child->role(), child->text(QAccessible::Name).toStdString(), child});
        Walk(child, nodes);
    }
}

// The window itself is not in the list, only what lies below it. A missing root is recorded as a
// failure and gives an empty list; ASSERT cannot be used here because it needs a function
// returning void.
std::vector<Node> Tree(QWidget* window)
{
    std::vector<Node> nodes;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    EXPECT_NE(root, nullptr);
    if (root) Walk(root, nodes);
    return nodes;
}

// Matches the whole name and returns the first hit, or null if there is none. The result points
// into the given vector, so the caller has to keep that vector alive and unchanged.
const Node* Find(const std::vector<Node>& nodes, QAccessible::Role role, const std::string& name)
{
    for (const Node& node : nodes)
        if (node.role == role && node.name == name) return &node;
    return nullptr;
}

// For long page texts, where only the opening words are fixed in the test. The result has the same
// lifetime as with Find.
const Node* FindStarting(const std::vector<Node>& nodes, QAccessible::Role role, const std::string& start)
{
    for (const Node& node : nodes)
        if (node.role == role && node.name.starts_with(start)) return &node;
    return nullptr;
}

TEST_F(DesktopTest, WelcomePageIsReadableThroughAccessibility)
{
    ServePad({});
    StartAs("Sample Notes");
    const std::vector<Node> nodes = Tree(form.get());
    // Named without the arrow, which a reader would say as "greater".
    for (const char* caption : {"Next", "Cancel", "Web site"})
        EXPECT_TRUE(Find(nodes, QAccessible::Button, caption)) << "no button " << caption;
    for (const char* text : {"Your version:", "Release date:", "Verify connection", "View instructions",
                             "To continue, click Next.", "Check the latest version of: Sample Notes"})
        EXPECT_TRUE(Find(nodes, QAccessible::StaticText, text)) << "no label " << text;
    EXPECT_TRUE(Find(nodes, QAccessible::StaticText, installed)) << "no installed version";
    for (const char* mark :
         {"Verify connection: not done", "Get PAD information: not done", "View instructions: not done"})
        EXPECT_TRUE(Find(nodes, QAccessible::Graphic, mark)) << "no step mark " << mark;

    // The welcome text as one text (wrapped lines run on), its link a child.
    const Node* welcome = FindStarting(nodes, QAccessible::StaticText, "Welcome to the Quilvern update wizard.");
    ASSERT_TRUE(welcome) << "no welcome text";
    // The phrase runs across the end of a sentence, so a line break in place of the space after
    // "release." would make the search fail.
    EXPECT_NE(welcome->name.find("update Sample Notes to the latest release. Update information"), std::string::npos)
        << welcome->name;
    ASSERT_EQ(welcome->item->childCount(), 1);
    QAccessibleInterface* link = welcome->item->child(0);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name).toStdString(), quilvern::build::PadInfoUrl);
    EXPECT_EQ(welcome->item->indexOfChild(link), 0);
    // Both rect() and childAt() work in screen coordinates, so the centre can be passed on without
    // mapping. The label has to find its link from that point alone.
    const QRect where = link->rect();
    EXPECT_EQ(welcome->item->childAt(where.center().x(), where.center().y()), link);
    // Its press action opens it, as a click does.
    ASSERT_NE(link->actionInterface(), nullptr);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    // Comparing with a list of exactly one entry also catches an action that opens the page twice.
    EXPECT_EQ(opened, (std::vector<std::string>{quilvern::build::PadInfoUrl}));

    const Node* progress = Find(nodes, QAccessible::ProgressBar, "Download update");
    ASSERT_TRUE(progress) << "no progress bar";
    ASSERT_NE(progress->item->valueInterface(), nullptr);
}

TEST_F(DesktopTest, InstructionsPageIsReadableThroughAccessibility)
{
    RunToInstructions("Sample Notes");
    const std::vector<Node> nodes = Tree(form.get());
    EXPECT_TRUE(Find(nodes, QAccessible::Button, "Finish"));
    EXPECT_TRUE(Find(nodes, QAccessible::StaticText, "Update instructions"));
    for (const char* mark :
         {"Verify connection: done", "Compare versions: done", "Download update: done", "View instructions: done"})
        EXPECT_TRUE(Find(nodes, QAccessible::Graphic, mark)) << "no step mark " << mark;

    const Node* text = FindStarting(nodes, QAccessible::StaticText, "Download completed successfully");
    ASSERT_TRUE(text) << "no instructions text";
    const std::string path = root + "/saved/sample-2.0.zip";
    // The line break before the path has to survive in the name, and the full stop after it
    // belongs to the text. The link's own name, checked below, is the path without that stop.
    EXPECT_NE(text->name.find("The update has been saved to:\n" + path + "."), std::string::npos) << text->name;
    ASSERT_EQ(text->item->childCount(), 1);
    EXPECT_EQ(text->item->child(0)->role(), QAccessible::Link);
    EXPECT_EQ(text->item->child(0)->text(QAccessible::Name).toStdString(), path);

    const Node* progress = Find(nodes, QAccessible::ProgressBar, "Download update");
    ASSERT_TRUE(progress);
    // Compared with the widget's own value, so the check holds whatever scale the bar uses.
    EXPECT_EQ(progress->item->valueInterface()->currentValue().toInt(), form->ProgressBar()->value());
    EXPECT_EQ(form->ProgressBar()->value(),
              form->ProgressBar()->maximum());  // the download ran to its end
}

TEST_F(DesktopTest, FocusedLinkIsTheFocusChild)
{
    ServePad({});
    StartAs("Sample Notes");
    Key(Qt::Key_Backtab);  // from Next back to the welcome link
    ASSERT_EQ(QApplication::focusWidget(), form->Links(LinkText::Page));
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(form->Links(LinkText::Page));
    ASSERT_NE(label->focusChild(), nullptr);
    // This compares pointers, so the label has to hand out the same interface for its link on each
    // call, not a new one.
    EXPECT_EQ(label->focusChild(), label->child(0));
    EXPECT_TRUE(label->child(0)->state().focused);
}

TEST_F(DesktopTest, TheWindowIsADialogNamedByItsTitle)
{
    ServePad({});
    StartAs("Sample Notes");
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(form.get());
    EXPECT_EQ(window->role(), QAccessible::Dialog);
    EXPECT_EQ(window->text(QAccessible::Name).toStdString(), "Quilvern Update Wizard");
}

TEST_F(DesktopTest, CaptionsLabelTheirValues)
{
    ServePad({});
    StartAs("Sample Notes");
    // The rows are covered by the welcome text until this click.
    ClickNext();
    const std::pair<QWidget*, QWidget*> rows[] = {
        {form->RowCaption(TextLine::InstalledVersion), form->ValueLine(TextLine::InstalledVersion)},
        {form->RowCaption(TextLine::PadVersion), form->ValueLine(TextLine::PadVersion)},
        {form->RowCaption(TextLine::ReleaseDate), form->ValueLine(TextLine::ReleaseDate)},
        {form->RowCaption(TextLine::FileName), form->ValueLine(TextLine::FileName)},
        {form->RowCaption(TextLine::FileSize), form->ValueLine(TextLine::FileSize)},
        {form->RowCaption(LinkText::WebSite), form->Links(LinkText::WebSite)},
        {form->RowCaption(TextLine::ChangeNotes), form->ValueLine(TextLine::ChangeNotes)},
    };
    for (const auto& [caption, value] : rows) {
        QAccessibleInterface* captionItem = QAccessible::queryAccessibleInterface(caption);
        QAccessibleInterface* valueItem = QAccessible::queryAccessibleInterface(value);
        // The relation is checked from both ends. Asked for Labelled, a caption must name exactly
        // one control, its value; asked for Label, the value must name that caption first, though
        // it may have further labels.
        const auto labelled = captionItem->relations(QAccessible::Labelled);
        ASSERT_EQ(labelled.size(), 1) << captionItem->text(QAccessible::Name).toStdString();
        EXPECT_EQ(labelled.front().first, valueItem);
        const auto labels = valueItem->relations(QAccessible::Label);
        ASSERT_FALSE(labels.empty()) << captionItem->text(QAccessible::Name).toStdString();
        EXPECT_EQ(labels.front().first, captionItem);
    }
}

// What a control covers is not showing: the welcome text over the rows,
// the progress bar over the hint.
TEST_F(DesktopTest, CoveredControlsAreNotShowing)
{
    ServePad({});
    StartAs("Sample Notes");
    // Queries the state afresh on each call, so the same helper can be used before and after a
    // control is covered.
    auto invisible = [](QWidget* widget) { return QAccessible::queryAccessibleInterface(widget)->state().invisible; };
    EXPECT_TRUE(invisible(form->RowCaption(TextLine::InstalledVersion)));
    EXPECT_TRUE(invisible(form->ValueLine(TextLine::InstalledVersion)));
    EXPECT_FALSE(invisible(form->CaptionLine(TextLine::Hint)));
    ClickNext();  // the welcome text goes
    EXPECT_FALSE(invisible(form->RowCaption(TextLine::InstalledVersion)));
    EXPECT_FALSE(invisible(form->ValueLine(TextLine::PadVersion)));
    form->ShowProgress(true);
    EXPECT_TRUE(invisible(form->CaptionLine(TextLine::Hint)));
    EXPECT_FALSE(invisible(form->ProgressBar()));
    // A hint written meanwhile stays beneath the bar until it goes.
    form->ShowText(TextLine::Hint, "To try again click Next, or Cancel to close the this Wizard.");
    EXPECT_TRUE(invisible(form->CaptionLine(TextLine::Hint)));
    form->ShowProgress(false);
    EXPECT_FALSE(invisible(form->CaptionLine(TextLine::Hint)));
}

TEST_F(DesktopTest, StepMarksSayDoneFailedOrNotDone)
{
    ServePad({});
    StartAs("Sample Notes");
    form->MarkStepDone(StepEntry::VerifyConnection);
    form->MarkStepFailed(StepEntry::GetPadInformation);
    // Reads the name at the time of the call, because marking a step changes it.
    auto name = [this](StepEntry entry) {
        return QAccessible::queryAccessibleInterface(form->StepMark(entry))->text(QAccessible::Name).toStdString();
    };
    EXPECT_EQ(name(StepEntry::VerifyConnection), "Verify connection: done");
    EXPECT_EQ(name(StepEntry::GetPadInformation), "Get PAD information: failed");
    EXPECT_EQ(name(StepEntry::CompareVersions), "Compare versions: not done");
    // The drawn picture is checked beside the spoken name, so the two cannot drift apart for a
    // failed step.
    EXPECT_EQ(Mark(StepEntry::GetPadInformation), VectorPicture::Kind::Cross);
    // Done on a later try.
    form->MarkStepDone(StepEntry::GetPadInformation);
    EXPECT_EQ(name(StepEntry::GetPadInformation), "Get PAD information: done");
}

// The focus stays on Next while the message changes: the message becomes
// the buttons' description, which a screen reader reads for the focused one.
TEST_F(DesktopTest, TheNewMessageReachesTheFocusedButton)
{
    ServePad({});
    StartAs("Sample Notes");
    ClickNext();
    ASSERT_EQ(QApplication::focusWidget(), form->ButtonFor(Button::Next));
    // Cancel and the web site button carry the message too, so it is also there when the focus
    // moves on from Next.
    for (QPushButton* button :
         {form->ButtonFor(Button::Next), form->ButtonFor(Button::Cancel), form->ButtonFor(Button::WebSite)})
        EXPECT_EQ(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description).toStdString(),
                  "A new version of Sample Notes is available!");
}

// Whatever the page says now is the description of the focused control:
// the headline while the wizard works, the message, the page text once the
// message has gone (the instructions name the saved folder), never a
// message of a page gone by.
TEST_F(DesktopTest, TheDescriptionAlwaysCarriesThePagesStatus)
{
    auto described = [this](QWidget* control) {
        return QAccessible::queryAccessibleInterface(control)->text(QAccessible::Description).toStdString();
    };
    // The PAD file comes slowly, so that the checking page can be read.
    ServePad({});
    LoopbackServer slow;
    // Only the PAD file is delayed; the download address inside it points to the fixture's own
    // server. If the pause returns false, the handler leaves the response without a PAD text.
    slow.Http().Get("/pad.xml", [&](const httplib::Request&, httplib::Response& response) {
        if (!slow.PauseUnlessStopping(std::chrono::milliseconds(400))) return;
        response.set_content(PadText(PadContent{}, server.Url("/files/sample-2.0.zip")), "text/xml");
    });
    ASSERT_TRUE(slow.Start());
    // The parameters are put together here because -p has to name the slow server.
    const std::vector<std::string> parameters = {"-a:Sample Notes", "-v:" + installed, "-p:" + slow.Url("/pad.xml")};
    form = std::make_unique<WizardWindow>(StartInfo{root + "/app/quilvern", parameters});
    form->show();
    form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_TRUE(described(form->ButtonFor(Button::Next)).starts_with("Welcome to the Quilvern update wizard."))
        << described(form->ButtonFor(Button::Next));
    // The timer samples the description while ClickNext is still running, which works only because
    // events are processed during that call. At 20 ms a sample, the 400 ms pause leaves room for
    // about twenty.
    std::vector<std::string> whileChecking;
    QTimer reader;
    reader.setInterval(20);
    QObject::connect(&reader, &QTimer::timeout, [&] {
        if (Record().NextStep == Step::VerifyConnection) whileChecking.push_back(described(form.get()));
    });
    reader.start();
    ClickNext();
    reader.stop();
    ASSERT_FALSE(whileChecking.empty());
    // The last sample is used, as an early one may be taken before the headline is in place.
    EXPECT_EQ(whileChecking.back(), "Verifying Internet connection") << "the headline, on the window with the focus";
    EXPECT_EQ(described(form->ButtonFor(Button::Next)), "A new version of Sample Notes is available!");

    // Has to be set before the click that starts the download; the descriptions below are searched
    // for this folder.
    folderChoices = {root + "/saved"};
    ClickNext();
    ASSERT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    // The casts give the braced list a single element type, which the range-based for needs to
    // deduce it.
    for (QWidget* control :
         {static_cast<QWidget*>(form->ButtonFor(Button::Next)), static_cast<QWidget*>(form->ButtonFor(Button::WebSite)),
          static_cast<QWidget*>(form.get())}) {
        const std::string description = described(control);
        // A leftover of the download's status would show that the description was not renewed with
        // the page.
        EXPECT_EQ(description.find("Downloading file"), std::string::npos) << description;
        EXPECT_NE(description.find(root + "/saved"), std::string::npos) << "the saved folder: " << description;
    }
    EXPECT_EQ(Caption(form->ButtonFor(Button::Next)), "Finish");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(form->ButtonFor(Button::Next))->text(QAccessible::Name), "Finish");
}

TEST(SpokenButtonName, WithoutMnemonicMarkOrArrow)
{
    // Each case pairs a caption as written with the name to be spoken. A mnemonic in brackets goes
    // as a whole, so "(&N) >" leaves nothing behind, and an arrow may stand at either end: "<
    // &Back" gives "Back".
    struct Case {
        const char* caption;
        const char* spoken;
    };
    // clang-format off
    const Case cases[] = {
        {"&Next >", "Next"},
        {"Next >", "Next"},
        {"< &Back", "Back"},
        {"&Weiter >", "Weiter"},
        {"\u6B21\u3078(&N) >", "\u6B21\u3078"},                                 // 次へ(&N) >
        {"\u0627\u0644\u062A\u0627\u0644\u064A <", "\u0627\u0644\u062A\u0627\u0644\u064A"},  // التالي <
        {"Suivant \u203A", "Suivant"},
        {"&Cancel", "Cancel"},
        {"Q&&A", "Q&A"},                                                   // a shown "&" stays
        {">", ">"},                                                         // nothing but the arrow: kept
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(SpokenButtonName(QString::fromUtf8(c.caption)).toStdString(), c.spoken) << c.caption;
}

TEST_F(DesktopTest, ProgressIsReadAsAPercentage)
{
    ServePad({});
    StartAs("Sample Notes");
    form->ShowProgress(true);
    // The total comes first, then the amount done: 1,500,000 of 3,000,000 is half, so the reader
    // gets 50 on a scale of 0 to 100 and not the raw amounts.
    form->SetProgress(3'000'000, 1'500'000);
    QAccessibleValueInterface* value = QAccessible::queryAccessibleInterface(form->ProgressBar())->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 100);
    EXPECT_EQ(value->currentValue().toInt(), 50);
}

}  // namespace
