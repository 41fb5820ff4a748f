/*
 * Checks the failure values and the trap that reports them. Each known failure carries a fixed
 * number and text. A failure about a file keeps the path and the cause in separate fields. A Trap
 * turns a throwing step into either an event for a reporting port or an error box from the
 * dialogs, depending on whether a reporter was given. The last test drives FileListModel through
 * its FileList interface and watches its item-model signals.
 */
#include "platform/failure.h"
#include "platform/errorbox.h"
#include "platform/filelistmodel.h"

#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cerrno>

namespace quillbrook::platform {
namespace {

// One table row: name becomes the instance's suffix, and number and text are what a Failure built
// from failure must report. Two rows share number 5, so only the text tells them apart.
struct KnownCase {
    const char* name;
    KnownFailure failure;
    int number;
    const char* text;
};

class KnownFailures : public ::testing::TestWithParam<KnownCase> {};

TEST_P(KnownFailures, CarryTheirNumberAndText) {
    const KnownCase& row = GetParam();
    const Failure failure(row.failure);
    EXPECT_EQ(failure.number(), row.number);
    EXPECT_EQ(failure.description(), QString::fromLatin1(row.text));
    // With no file involved, the reason and the full description are the same text, and path stays
    // empty.
    EXPECT_EQ(failure.reason(), failure.description());
    EXPECT_TRUE(failure.path().isEmpty());
}

// The name lambda labels each instance by its row, so a failing row shows as
// Table/KnownFailures.CarryTheirNumberAndText/Overflow.
INSTANTIATE_TEST_SUITE_P(
    Table, KnownFailures,
    ::testing::Values(KnownCase{"InvalidCall", KnownFailure::InvalidCall, 5,
                                "Invalid procedure call or argument"},
                      KnownCase{"IndexOutOfBounds", KnownFailure::IndexOutOfBounds, 5, "Index out of bounds"},
                      KnownCase{"Overflow", KnownFailure::Overflow, 6, "Overflow"},
                      KnownCase{"DivisionByZero", KnownFailure::DivisionByZero, 11, "Division by zero"},
                      KnownCase{"TypeMismatch", KnownFailure::TypeMismatch, 13, "Type mismatch"},
                      KnownCase{"ObjectNotSet", KnownFailure::ObjectNotSet, 91,
                                "Object variable or With block variable not set"}),
    [](const ::testing::TestParamInfo<KnownCase>& info) { return info.param.name; });

// Renumbering to 53 changes only the number. The description still joins path and reason as
// "/d/a.csv: No such file or directory", and path and reason stay readable on their own.
TEST(Failure, AboutAFileKeepsTheFileAndTheCauseApartThroughARenumbering) {
    const Failure failure = Failure::fromErrno(ENOENT, QStringLiteral("/d/a.csv")).renumbered(53);
    EXPECT_EQ(failure.number(), 53);
    EXPECT_EQ(failure.description(), QStringLiteral("/d/a.csv: No such file or directory"));
    EXPECT_EQ(failure.path(), QStringLiteral("/d/a.csv"));
    EXPECT_EQ(failure.reason(), QStringLiteral("No such file or directory"));
}

// step returns false when its action throws. The trap counts each such failure and, with a
// reporter, hands it an event holding the current file, the number, the reason, the handler
// location and the line passed to step.
TEST(Trap, GivenAReportingPortSendsEventsThereInsteadOfTheBox) {
    testing::FakeDialogs dialogs;
    testing::RecordingReporter reporter;
    Trap trap(dialogs, &reporter, HandlerLocation::PushButton2_Click());
    trap.setFile(QStringLiteral("/d/a.csv"));
    EXPECT_FALSE(trap.step(128, [] { throw Failure::fromErrno(EACCES, QStringLiteral("/d/a.csv")); }));
    // Clearing the file before the second step is why the second event's file is empty, even
    // though the first step named one.
    trap.setFile(QString());
    EXPECT_FALSE(trap.step(150, [] { throw Failure(KnownFailure::ObjectNotSet); }));

    // With a reporter present, no box is shown at all.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(trap.failures(), 2);
    ASSERT_EQ(reporter.events.size(), 2u);
    const FailureEvent& first = reporter.events[0];
    EXPECT_EQ(first.file, QStringLiteral("/d/a.csv"));
    EXPECT_EQ(first.number, FailureNumber::PermissionDenied);
    EXPECT_EQ(first.reason, QStringLiteral("Permission denied"));
    EXPECT_EQ(first.location, HandlerLocation::PushButton2_Click());
    EXPECT_EQ(first.line, 128);
    const FailureEvent& second = reporter.events[1];
    EXPECT_TRUE(second.file.isEmpty());
    EXPECT_TRUE(second.path.isEmpty());
    EXPECT_EQ(second.description, QStringLiteral("Object variable or With block variable not set"));
    EXPECT_EQ(second.line, 150);
}

TEST(Trap, WithoutAReportingPortShowsTheErrorBoxForEachEvent) {
    testing::FakeDialogs dialogs;
    // A null reporter sends each failure to the dialogs instead. The box text is built from the
    // full description, the location and the step's line, here 184.
    Trap trap(dialogs, nullptr, HandlerLocation::PushButton2_Click());
    trap.setFile(QStringLiteral("/d/a.csv"));
    trap.step(184, [] { throw Failure::fromErrno(ENOENT, QStringLiteral("/d/a.csv")); });
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, ErrorBoxText(QStringLiteral("/d/a.csv: No such file or directory"),
                                                  HandlerLocation::PushButton2_Click(), 184));
}

// Positions count from one: after three adds, remove(2) drops the second name, so item(2) is then
// "/c.csv". Each add emits one rowsInserted and the removal one rowsRemoved. selectedPosition
// reads 0 here, where nothing was selected.
TEST(FileListModel, IsTheFileListWithPositionsFromOneAndTellsItsViews) {
    FileListModel list;
    QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&list, &QAbstractItemModel::rowsRemoved);
    FileList& files = list;
    files.add(QStringLiteral("/a.csv"));
    files.add(QStringLiteral("/b.csv"));
    files.add(QStringLiteral("/c.csv"));
    files.remove(2);
    EXPECT_EQ(list.entries(), QStringList({"/a.csv", "/c.csv"}));
    EXPECT_EQ(files.item(2), QStringLiteral("/c.csv"));
    EXPECT_EQ(inserted.count(), 3);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(files.selectedPosition(), 0);
    // Position 0, one past the end, and a negative position are each refused by item and by remove
    // with the IndexOutOfBounds failure, and the count stays 2.
    for (const int outside : {0, 3, -1}) {
        try {
            files.item(outside);
            ADD_FAILURE() << "position " << outside << " was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.description(), FailureTextOf(KnownFailure::IndexOutOfBounds));
        }
        EXPECT_THROW(files.remove(outside), Failure);
    }
    EXPECT_EQ(files.count(), 2);
}

}  // namespace
}  // namespace quillbrook::platform
