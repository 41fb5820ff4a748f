/*
 * Checks the help command's message box: its exact tip text, its OK-only style and its caption,
 * which is the application title. It also checks that clicking the real button shows the same text
 * while the window has the busy pointer.
 */
#include "app/help.h"

#include "app/application.h"
#include "platform/apptitle.h"
#include "support/testports.h"
#include "ui/form1.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrook::app {
namespace {

TEST(Help, ShowsBothTipsWithABlankLineTitledWithTheApplicationTitle) {
    platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    testing::FakeDialogs dialogs;
    PushButton5_Click(dialogs);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    // The two tips are joined by two carriage returns, which puts a blank line between them.
    EXPECT_EQ(dialogs.boxes[0].text,
              QStringLiteral(
                  "If you are receiving Runtime '1004', you need to turn off UAC (User Account Control)\r\r"
                  "Open your CSV files in Notepad to make sure they look correct before using this "
                  "software."));
    EXPECT_EQ(dialogs.boxes[0].style, platform::MessageStyle::OkOnly);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Quillbrook"));
}

TEST(Help, ButtonShowsTheTipsWhileTheWindowIsBusy) {
    ui::Form1 form(QStringLiteral("/nonexistent"));
    testing::TestPorts test(form);
    form.attach(test.ports);
    ConnectAppCommands(form, test.ports, QStringLiteral("/nonexistent"));
    // An hourglass pointer must not block the command: the box still appears.
    form.setMousePointer(platform::MousePointer::Hourglass);
    QTest::mouseClick(form.pushButton5(), Qt::LeftButton);
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(test.dialogs.boxes[0].text, HelpText());
}

}  // namespace
}  // namespace quillbrook::app
