// The in-place editing fields: Enter and Escape in the edit line, and a double click on the label, reach the window
// of their dialog as posted messages, once per gesture.
#include "host/panes/edit_subclasses.h"

#include "platform/window/post.h"
#include "platform/window/window.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

namespace tv {
namespace {

struct Dialog final : Window {
    std::vector<Message> received;
    LResult WindowProc(Message message, WParam wParam, LParam lParam) override {
        // Only the three user messages from 0 to 2 are recorded. These and all others still go on
        // to the base window.
        if (message >= UserMessage(0) && message <= UserMessage(2)) received.push_back(message);
        return Window::WindowProc(message, wParam, lParam);
    }
};

class EditSubclasses : public ::testing::Test {
protected:
    void SetUp() override {
        // A process may have just one QApplication, and widgets need it, so the first test creates
        // it and later ones reuse it. It keeps references to argc and argv, hence the statics.
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "edit-subclasses-test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
        dialog.CreateWindowAs(nullptr, 0, Rect::FromSize(0, 0, 200, 100), true);
    }
    // Runs messages still queued while the dialog, a member of the fixture, still exists.
    void TearDown() override { DeliverPostedMessages(); }
    Dialog dialog;
};

TEST_F(EditSubclasses, EnterAndEscapeArePostedOncePerPressAndTheEditStillTakesTheKeys) {
    CMyEdit edit(dialog.Handle());
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
    QTest::keyClicks(&edit, QStringLiteral("ab"));
    EXPECT_EQ(DeliverPostedMessages(), 0) << "other keys post nothing";
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyPress(&edit, Qt::Key_Enter, Qt::KeypadModifier);
    // The last argument marks the event as an auto-repeat, as from a key held down. It is built by
    // hand and counts as a press of its own.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
    QApplication::sendEvent(&edit, &repeat);
    QTest::keyClick(&edit, Qt::Key_Escape);
    EXPECT_TRUE(dialog.received.empty()) << "posted, not sent";
    DeliverPostedMessages();
    // Return, keypad Enter and the repeat give three equal messages, then Escape gives its own, in
    // the order of the keys.
    EXPECT_EQ(dialog.received,
              (std::vector<Message>{CMyEdit::kEnter, CMyEdit::kEnter, CMyEdit::kEnter, CMyEdit::kEscape}));
    // The edit handled the same three presses itself, and Escape adds none.
    EXPECT_EQ(returns, 3);
    EXPECT_EQ(edit.text(), QStringLiteral("ab"));
}

TEST_F(EditSubclasses, OnlyADoubleClickOnTheLabelIsPosted) {
    CMyStatic label(dialog.Handle());
    label.resize(80, 20);
    QTest::mouseClick(&label, Qt::LeftButton);
    DeliverPostedMessages();
    EXPECT_TRUE(dialog.received.empty());
    // A double click also brings plain presses and releases with it, yet exactly one message must
    // come out.
    QTest::mouseDClick(&label, Qt::LeftButton);
    DeliverPostedMessages();
    EXPECT_EQ(dialog.received, std::vector<Message>{CMyStatic::kDoubleClicked});
}

}  // namespace
}  // namespace tv
