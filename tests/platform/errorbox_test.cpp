#include "platform/errorbox.h"

#include "support/fakedialogs.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrook::platform {
namespace {

using testing::FakeDialogs;

void fail(const char* description) {
    throw Failure(FailureNumber::TypeMismatch, QString::fromLatin1(description));
}

TEST(ErrorBox, TextHasCrLfThenTwoBareCarriageReturns) {
    EXPECT_EQ(ErrorBoxText(QStringLiteral("Type mismatch"), HandlerLocation::Form_Load(), 132),
              QStringLiteral("Type mismatch\r\nin Pindrel2021/08/31.Form1.Form_Load at line 132\r\r"
                             "Please email screenshot of this message to support@quillbrook.org"));
}

TEST(ErrorBox, ReportShowsExclamationBoxTitledApplicationError) {
    FakeDialogs dialogs;
    ReportHandlerError(dialogs, HandlerLocation::PushButton7_Click(), QStringLiteral("gone"), 100);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].style, MessageStyle::Exclamation);
    EXPECT_EQ(dialogs.boxes[0].title, QStringLiteral("Application Error"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(
        QStringLiteral("\r\nin Pindrel2021/08/31.Form1.PushButton7_Click at line 100\r\r")));
}

TEST(ErrorBox, EveryLocationEndsWithOneSpace) {
    for (const QString& location :
         {HandlerLocation::Form_Load(), HandlerLocation::PushButton1_Click(),
          HandlerLocation::PushButton2_Click(), HandlerLocation::PushButton4_Click(),
          HandlerLocation::PushButton5_Click(), HandlerLocation::PushButton6_Click(),
          HandlerLocation::PushButton7_Click(), HandlerLocation::GetSubDirectories2016(),
          HandlerLocation::Untrapped(QStringLiteral("Option1_Click"))}) {
        EXPECT_TRUE(location.endsWith(QLatin1Char(' ')) && !location.endsWith(QStringLiteral("  ")))
            << location.toStdString();
    }
}

TEST(Trap, FailureInTheMiddleOfASequenceResumesWithTheNextAction) {
    FakeDialogs dialogs;
    Trap trap(dialogs, HandlerLocation::Form_Load());
    QStringList done;
    trap.step(100, [&] { done << QStringLiteral("a"); });
    trap.step(102, [&] {
        fail("Type mismatch");
        done << QStringLiteral("never");
    });
    trap.step(104, [&] { done << QStringLiteral("c"); });
    EXPECT_EQ(done, QStringList({QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.startsWith(QStringLiteral("Type mismatch\r\n")));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("Form_Load at line 102\r\r")));
}

TEST(Trap, LoopGivesOneBoxPerFailingPass) {
    FakeDialogs dialogs;
    Trap trap(dialogs, HandlerLocation::PushButton2_Click());
    int completed = 0;
    for (int pass = 1; pass <= 5; ++pass) {
        trap.step(120, [&] {
            if (pass % 2 == 0) {
                throw std::runtime_error("odd only");
            }
            ++completed;
        });
    }
    EXPECT_EQ(completed, 3);
    EXPECT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(trap.failures(), 2);
    EXPECT_TRUE(dialogs.boxes[1].text.startsWith(QStringLiteral("odd only\r\n")));
}

TEST(Trap, FailedConditionCountsAsPassed) {
    FakeDialogs dialogs;
    Trap trap(dialogs, HandlerLocation::PushButton4_Click());
    bool guardedRan = false;
    if (trap.test(
            102, []() -> bool { throw Failure(FailureNumber::ObjectNotSet, QStringLiteral("no object")); })) {
        guardedRan = true;
    }
    EXPECT_TRUE(guardedRan);
    EXPECT_FALSE(trap.test(104, [] { return false; }));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("PushButton4_Click at line 102")));
}

TEST(Trap, AbandonedPassesThroughWithoutABox) {
    FakeDialogs dialogs;
    Trap trap(dialogs, HandlerLocation::PushButton2_Click());
    EXPECT_THROW(trap.step(118, [] { throw Abandoned{}; }), Abandoned);
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST(RunUntrapped, FailureEndsTheHandlerAndNamesIt) {
    FakeDialogs dialogs;
    bool after = false;
    EXPECT_FALSE(RunUntrapped(dialogs, QStringLiteral("ListView1_OLEDragDrop"), [&] {
        fail("Bad file name");
        after = true;
    }));
    EXPECT_FALSE(after);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              ErrorBoxText(QStringLiteral("Bad file name"),
                           QStringLiteral("in Pindrel2021/08/31.Form1.ListView1_OLEDragDrop "), 0));
}

TEST(Failure, ErrnoMapsToFolderWalkCodes) {
    EXPECT_EQ(Failure::fromErrno(EACCES).number(), FailureNumber::PermissionDenied);
    EXPECT_EQ(Failure::fromErrno(EPERM).number(), FailureNumber::PermissionDenied);
    EXPECT_EQ(Failure::fromErrno(ENOENT).number(), FailureNumber::PathNotFound);
    EXPECT_EQ(Failure::fromErrno(ENOTDIR).number(), FailureNumber::PathNotFound);
    EXPECT_EQ(Failure::fromErrno(EIO).number(), FailureNumber::PathFileAccess);
    EXPECT_EQ(Failure::fromErrno(ENOENT, QStringLiteral("/x")).description(),
              QStringLiteral("/x: No such file or directory"));
}

}  // namespace
}  // namespace quillbrook::platform
