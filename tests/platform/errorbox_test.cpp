/*
 * Tests error reporting: the text ErrorBoxText builds, the box ReportHandlerError shows, the form
 * of each HandlerLocation, and the Trap helper. Trap runs numbered steps and conditions, reports
 * each failure through the reporter it was given, counts the failures and carries on, while
 * Abandoned passes through untouched. RunUntrapped instead ends the handler at the first failure.
 * Failure::fromErrno is checked for its errno-to-number mapping and its path-prefixed description.
 */
#include "platform/errorbox.h"

#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace quillbrook::platform {
namespace {

using testing::FakeDialogs;

// Throws the kind of failure a trapped step reports, with the given description.
void fail(const char* description) {
    throw base::Failure(base::FailureNumber::TypeMismatch, QString::fromLatin1(description));
}

// The layout is the description, CRLF, the location followed by "at line N", two bare carriage
// returns, then a fixed closing sentence.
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

// Exactly one trailing space lets "location" + "at line" read with a single space between them.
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

// The failing step is skipped from the throw onward, gives one box naming its own line, and the
// next step still runs.
TEST(Trap, FailureInTheMiddleOfASequenceResumesWithTheNextAction) {
    FakeDialogs dialogs;
    ErrorBoxReporter errorBox(dialogs);
    Trap trap(errorBox, HandlerLocation::Form_Load());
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

// A std::runtime_error is trapped too, with its message as the description; the two even passes
// give two boxes and failures() counts 2.
TEST(Trap, LoopGivesOneBoxPerFailingPass) {
    FakeDialogs dialogs;
    ErrorBoxReporter errorBox(dialogs);
    Trap trap(errorBox, HandlerLocation::PushButton2_Click());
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

// A condition that throws is reported and treated as true, so the guarded code runs; a condition
// that returns false is simply false, with no box.
TEST(Trap, FailedConditionCountsAsPassed) {
    FakeDialogs dialogs;
    ErrorBoxReporter errorBox(dialogs);
    Trap trap(errorBox, HandlerLocation::PushButton4_Click());
    bool guardedRan = false;
    if (trap.test(102, []() -> bool {
            throw base::Failure(base::FailureNumber::ObjectNotSet, QStringLiteral("no object"));
        })) {
        guardedRan = true;
    }
    EXPECT_TRUE(guardedRan);
    EXPECT_FALSE(trap.test(104, [] { return false; }));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("PushButton4_Click at line 102")));
}

// Abandoned leaves step() unchanged and shows no box.
TEST(Trap, AbandonedPassesThroughWithoutABox) {
    FakeDialogs dialogs;
    ErrorBoxReporter errorBox(dialogs);
    Trap trap(errorBox, HandlerLocation::PushButton2_Click());
    EXPECT_THROW(trap.step(118, [] { throw base::Abandoned{}; }), base::Abandoned);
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

// Access errors map to permission denied, missing paths and non-folders map to path not found, and
// other I/O errors map to path/file access.
TEST(Failure, ErrnoMapsToFolderWalkCodes) {
    EXPECT_EQ(base::Failure::fromErrno(EACCES).number(), base::FailureNumber::PermissionDenied);
    EXPECT_EQ(base::Failure::fromErrno(EPERM).number(), base::FailureNumber::PermissionDenied);
    EXPECT_EQ(base::Failure::fromErrno(ENOENT).number(), base::FailureNumber::PathNotFound);
    EXPECT_EQ(base::Failure::fromErrno(ENOTDIR).number(), base::FailureNumber::PathNotFound);
    EXPECT_EQ(base::Failure::fromErrno(EIO).number(), base::FailureNumber::PathFileAccess);
    EXPECT_EQ(base::Failure::fromErrno(ENOENT, QStringLiteral("/x")).description(),
              QStringLiteral("/x: No such file or directory"));
}

// With a recording reporter no box appears; each event carries the file set at that moment, and an
// empty file name gives an event with empty file and path.
TEST(Trap, SendsEachEventToTheReporterItIsGiven) {
    testing::FakeDialogs dialogs;
    testing::RecordingReporter reporter;
    Trap trap(reporter, HandlerLocation::PushButton2_Click());
    trap.setFile(QStringLiteral("/d/a.csv"));
    // step() returns false when its action failed.
    EXPECT_FALSE(trap.step(128, [] { throw base::Failure::fromErrno(EACCES, QStringLiteral("/d/a.csv")); }));
    trap.setFile(QString());
    EXPECT_FALSE(trap.step(150, [] { throw base::Failure(base::KnownFailure::ObjectNotSet); }));

    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(trap.failures(), 2);
    ASSERT_EQ(reporter.events.size(), 2u);
    const base::FailureEvent& first = reporter.events[0];
    EXPECT_EQ(first.file, QStringLiteral("/d/a.csv"));
    EXPECT_EQ(first.number, base::FailureNumber::PermissionDenied);
    EXPECT_EQ(first.reason, QStringLiteral("Permission denied"));
    EXPECT_EQ(first.location, HandlerLocation::PushButton2_Click());
    EXPECT_EQ(first.line, 128);
    const base::FailureEvent& second = reporter.events[1];
    EXPECT_TRUE(second.file.isEmpty());
    EXPECT_TRUE(second.path.isEmpty());
    EXPECT_EQ(second.description, QStringLiteral("Object variable or With block variable not set"));
    EXPECT_EQ(second.line, 150);
}

// ErrorBoxReporter turns each event into one box whose text is ErrorBoxText of its description,
// location and line.
TEST(Trap, ThroughTheErrorBoxReporterShowsTheErrorBoxForEachEvent) {
    testing::FakeDialogs dialogs;
    ErrorBoxReporter errorBox(dialogs);
    Trap trap(errorBox, HandlerLocation::PushButton2_Click());
    trap.setFile(QStringLiteral("/d/a.csv"));
    trap.step(184, [] { throw base::Failure::fromErrno(ENOENT, QStringLiteral("/d/a.csv")); });
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, ErrorBoxText(QStringLiteral("/d/a.csv: No such file or directory"),
                                                  HandlerLocation::PushButton2_Click(), 184));
}

}  // namespace
}  // namespace quillbrook::platform
