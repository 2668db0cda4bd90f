#include "desktop_fixture.h"

#include <QAccessible>

namespace {

struct Node {
    QAccessible::Role role;
    std::string name;
    QAccessibleInterface* item;
};

// Every interface below the window, in tree order.
void Walk(QAccessibleInterface* item, std::vector<Node>& nodes)
{
    for (int i = 0; i < item->childCount(); ++i) {
        QAccessibleInterface* child = item->child(i);
        if (!child) continue;
        EXPECT_EQ(child->parent(), item) << child->text(QAccessible::Name).toStdString();
        nodes.push_back({child->role(), child->text(QAccessible::Name).toStdString(), child});
        Walk(child, nodes);
    }
}

std::vector<Node> Tree(QWidget* window)
{
    std::vector<Node> nodes;
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window);
    EXPECT_NE(root, nullptr);
    if (root) Walk(root, nodes);
    return nodes;
}

const Node* Find(const std::vector<Node>& nodes, QAccessible::Role role, const std::string& name)
{
    for (const Node& node : nodes)
        if (node.role == role && node.name == name) return &node;
    return nullptr;
}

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
    for (const char* caption : {"Next >", "Cancel", "Web site"})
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
    EXPECT_NE(welcome->name.find("update Sample Notes to the latest release. Update information"), std::string::npos)
        << welcome->name;
    ASSERT_EQ(welcome->item->childCount(), 1);
    QAccessibleInterface* link = welcome->item->child(0);
    EXPECT_EQ(link->role(), QAccessible::Link);
    EXPECT_EQ(link->text(QAccessible::Name).toStdString(), quilvern::build::PadInfoUrl);
    EXPECT_EQ(welcome->item->indexOfChild(link), 0);
    const QRect where = link->rect();
    EXPECT_EQ(welcome->item->childAt(where.center().x(), where.center().y()), link);
    // Its press action opens it, as a click does.
    ASSERT_NE(link->actionInterface(), nullptr);
    link->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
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
    EXPECT_NE(text->name.find("The update has been saved to:\n" + path + "."), std::string::npos) << text->name;
    ASSERT_EQ(text->item->childCount(), 1);
    EXPECT_EQ(text->item->child(0)->role(), QAccessible::Link);
    EXPECT_EQ(text->item->child(0)->text(QAccessible::Name).toStdString(), path);

    const Node* progress = Find(nodes, QAccessible::ProgressBar, "Download update");
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->item->valueInterface()->currentValue().toInt(), form->downloadProgress->value());
    EXPECT_EQ(form->downloadProgress->value(), form->downloadProgress->maximum());  // the download ran to its end
}

TEST_F(DesktopTest, FocusedLinkIsTheFocusChild)
{
    ServePad({});
    StartAs("Sample Notes");
    Key(Qt::Key_Backtab);  // from Next back to the welcome link
    ASSERT_EQ(QApplication::focusWidget(), form->pageText);
    QAccessibleInterface* label = QAccessible::queryAccessibleInterface(form->pageText);
    ASSERT_NE(label->focusChild(), nullptr);
    EXPECT_EQ(label->focusChild(), label->child(0));
    EXPECT_TRUE(label->child(0)->state().focused);
}

}  // namespace
