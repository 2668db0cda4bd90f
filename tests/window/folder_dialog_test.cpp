/*
 * Runs the wizard's real folder dialog against a throwaway home folder and checks what it shows,
 * where it opens and that it writes nothing there. SetUp points HOME at that folder and clears the
 * XDG variables, and TearDown puts the old values back. Each test starts the wizard, calls
 * ResetDesktopSeams so that the real dialog comes up, and arms a timer with ChooseWhenShown before
 * making the call that opens it. That call blocks in the dialog's own event loop, where the timer
 * inspects the dialog, sets the folder and accepts it.
 */
#include "desktop_fixture.h"

#include <QFileDialog>
#include <QLabel>

#include <QHeaderView>
#include <QTreeView>

#include <cstdlib>
#include <set>

namespace {

// The real folder dialog, with a home folder of the test's own.
class FolderDialogTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // Only variables that are set get saved, so TearDown can leave the others unset instead of
        // setting them to an empty string.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"})
            if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
        fs::create_directories(home);
        setenv("HOME", home.c_str(), 1);
        // With these unset, the XDG defaults apply, which lie under HOME (.config, .cache,
        // .local/share), so stray writes land where FilesUnderHome looks.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) unsetenv(name);
    }
    void TearDown() override
    {
        DesktopTest::TearDown();
        // All four are cleared before the saved ones return, so a variable that was unset before
        // the test is unset again after it.
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"}) unsetenv(name);
        for (const auto& [name, value] : saved_) setenv(name.c_str(), value.c_str(), 1);
    }

    // Accepts the dialog on `folder` once it is up, after `look`.
    void ChooseWhenShown(const std::string& folder, std::function<void(QFileDialog*)> look = {})
    {
        // The lambda runs after this function has returned, so it holds copies of both arguments.
        // What `look` itself captures by reference must live until the dialog has closed.
        QTimer::singleShot(300, [folder, look] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            if (look) look(dialog);
            dialog->setDirectory(QString::fromStdString(folder));
            // QFileDialog::accept is protected, but as a slot it can be called by name.
            QMetaObject::invokeMethod(dialog, "accept");
        });
    }

    std::vector<std::string> FilesUnderHome() const
    {
        // Folders are listed as well as files, so even an empty .config would make a test fail.
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(home)) files.push_back(entry.path().string());
        return files;
    }

    // Initialised when the fixture object is built, before SetUp runs, so root must have its value
    // by then.
    const std::string home = root + "/home";
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(FolderDialogTest, WritesNothingUnderTheHomeFolder)
{
    ServePad({});
    StartAs("Sample Notes");
    ResetDesktopSeams();
    // The second round would also bring to light settings kept from the first dialog.
    for (int run = 0; run < 2; ++run) {
        ChooseWhenShown(root + "/saved");
        EXPECT_EQ(form->Core().ChooseFolder("Select a folder to save sample-2.0.zip"), root + "/saved");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(FilesUnderHome(), std::vector<std::string>{});
}

TEST_F(FolderDialogTest, WholeSaveWritesNothingUnderTheHomeFolder)
{
    ServePad({});
    StartAs("Sample Notes");
    ResetDesktopSeams();
    // Set after ResetDesktopSeams, which would otherwise undo it: the address is recorded in
    // `opened` and no program is started.
    Desktop().OpenAddress = [this](const std::string& address) { opened.push_back(address); };
    Key(Qt::Key_Return);
    // Armed before the key press, since the second Return does not come back until the dialog has
    // closed.
    ChooseWhenShown(root + "/saved");
    Key(Qt::Key_Return);
    EXPECT_EQ(Text(form->CaptionLine(TextLine::StepHeadline)), "Update instructions");
    EXPECT_TRUE(fs::exists(root + "/saved/sample-2.0.zip"));
    EXPECT_EQ(FilesUnderHome(), std::vector<std::string>{});
}

TEST_F(FolderDialogTest, PromptStandsAboveTheViewAndTheSizeIgnoresTheName)
{
    ServePad({});
    StartAs("Sample Notes");
    ResetDesktopSeams();
    std::set<int> widths;
    for (const std::string& name :
         {std::string("sample-2.0.zip"), std::string(300, 'n') + ".zip", std::string("<b>bold</b>.zip")}) {
        const std::string prompt = "Select a folder to save " + name;
        QSize size;
        QPoint position, expected;
        std::string lookIn, title, accept;
        std::vector<std::string> labels;
        ChooseWhenShown(root + "/saved", [&](QFileDialog* dialog) {
            size = dialog->size();
            const QSize frame = dialog->frameGeometry().size();
            position = dialog->pos();
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            // Each size is halved before subtracting: a width of 1000 and a frame of 401 give 500
            // - 200 = 300, where (1000 - 401) / 2 would give 299.
            expected = QPoint(area.width() / 2 - frame.width() / 2, area.height() / 2 - frame.height() / 2);
            lookIn = dialog->labelText(QFileDialog::LookIn).toStdString();
            accept = dialog->labelText(QFileDialog::Accept).toStdString();
            title = dialog->windowTitle().toStdString();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible() && label->text().startsWith(QStringLiteral("Select a folder"))) {
                    EXPECT_EQ(label->textFormat(), Qt::PlainText);
                    labels.push_back(label->text().toStdString());
                }
        });
        EXPECT_EQ(form->Core().ChooseFolder(prompt), root + "/saved");
        EXPECT_EQ(title, prompt);
        EXPECT_EQ(lookIn, "Look in:");
        // What the button does here, not "Open" or "Choose".
        EXPECT_EQ(accept, "Save here");
        // As wide as its columns need, whatever the name.
        if (widths.empty()) {
            EXPECT_GE(size.width(), 560);
        }
        widths.insert(size.width());
        // The set keeps one entry as long as every name gives the same width; a second width makes
        // it two.
        EXPECT_EQ(widths.size(), 1u) << name;
        EXPECT_EQ(position, expected) << name;
        ASSERT_EQ(labels.size(), 1u) << name;
        // The two short names, of 14 and 15 characters, must appear whole and with their tags as
        // typed. For the 304-character name the text of the label is left unchecked.
        if (name.size() < 40) {
            EXPECT_EQ(labels[0], prompt);
        }
        // Back to the wizard once the dialog has closed.
        EXPECT_TRUE(QTest::qWaitForWindowActive(form.get()));
    }
}

// Downloads belong in the download folder the desktop records; every column
// of Qt's own dialog shows its whole heading, within the screen.
TEST_F(FolderDialogTest, OpensInTheDownloadFolderWithWholeColumnHeadings)
{
    fs::create_directories(home + "/.config");
    fs::create_directories(home + "/Incoming");
    fs::create_directories(home + "/Desktop");
    // The folder has a name other than the usual one, so the dialog can open there only by reading
    // this record.
    WriteWholeFile(home + "/.config/user-dirs.dirs", "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
    ServePad({});
    StartAs("Sample Notes");
    ResetDesktopSeams();
    QString start;
    std::vector<std::pair<std::string, int>> cut;
    QRect frame;
    ChooseWhenShown(root + "/saved", [&](QFileDialog* dialog) {
        start = dialog->directory().absolutePath();
        frame = dialog->frameGeometry();
        auto* view = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        // A failure here leaves the lambda only; the dialog is still accepted and the test goes
        // on.
        ASSERT_NE(view, nullptr);
        QHeaderView* header = view->header();
        for (int section = 0; section < header->count(); ++section) {
            if (header->isSectionHidden(section)) continue;
            const QString heading = header->model()->headerData(section, Qt::Horizontal).toString();
            // What the heading takes with its margins and sort mark.
            const int needed = header->sectionSizeHint(section);
            if (header->sectionSize(section) < needed) cut.emplace_back(heading.toStdString(), needed);
        }
    });
    EXPECT_EQ(form->Core().ChooseFolder("Select a folder to save sample-2.0.zip"), root + "/saved");
    EXPECT_EQ(start.toStdString(), home + "/Incoming");
    // The message is built only on failure, when `cut` has a first entry to name.
    EXPECT_TRUE(cut.empty()) << cut.front().first << " needs " << cut.front().second;
    EXPECT_TRUE(QGuiApplication::primaryScreen()->availableGeometry().contains(frame));
    // Only read: the record and the folders are as they were.
    EXPECT_EQ(ReadWholeFile(home + "/.config/user-dirs.dirs"), "XDG_DOWNLOAD_DIR=\"$HOME/Incoming\"\n");
}

}  // namespace
