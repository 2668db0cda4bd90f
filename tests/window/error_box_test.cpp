// The real error box: a PAD value in the message is shown as written, never
// read as markup (a heading, a link, an image loaded from any file).
#include "window/desktop.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>

using namespace quilvern;

namespace {

const std::string Hostile[] = {
    "'<h1>Security update required</h1><a href=\"file:///etc/passwd\">Click here</a>' is not a valid integer value.",
    "'<img src=\"/dev/zero\">' is not a valid integer value.",
    "<b>bold</b> &amp; <font color=red>VIRUS_FOUND!</font>",
};

TEST(ErrorBox, ShowsMarkupInTheTextLiterally)
{
    for (const auto& text : Hostile) {
        const auto box = MakeErrorBox(nullptr, text);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text().toStdString(), text);
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->windowTitle().toStdString(), "Quilvern");
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
        // What is drawn: the box's own label, plain text, no links to follow.
        const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(label->text().toStdString(), text);
        EXPECT_FALSE(label->textInteractionFlags() & Qt::LinksAccessibleByMouse);
    }
}

// A control character in a quoted value is shown as the diagnostics write
// it: a NUL neither ends the text nor vanishes.
TEST(ErrorBox, ShowsControlCharactersEscaped)
{
    using namespace std::string_literals;
    const auto box = MakeErrorBox(nullptr, "'1\0"
                                           "2\x1b[31m' is not a valid integer value."s);
    EXPECT_EQ(box->text().toStdString(), "'1\\x002\\x1b[31m' is not a valid integer value.");
}

// The desktop's real error box, as the wizard shows it: modal, and closed
// here by its OK button.
TEST(ErrorBox, TheRealBoxIsThePlainTextOne)
{
    ResetDesktopSeams();
    std::string seen;
    Qt::TextFormat format = Qt::AutoText;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        seen = box->text().toStdString();
        format = box->textFormat();
        box->button(QMessageBox::Ok)->click();
    });
    Desktop().ShowErrorBox(nullptr, Hostile[0]);
    EXPECT_EQ(seen, Hostile[0]);
    EXPECT_EQ(format, Qt::PlainText);
}

}  // namespace
