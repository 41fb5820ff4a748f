/*
 * Checks how Failure values report their number, description, reason and path. Each KnownFailure
 * gives a fixed number and text and no path. fromErrno builds a failure about a file: its
 * description is "path: reason", and that split survives renumbered. missingAsFileNotFound turns
 * only the missing-file errors into FileNotFound. aboutFile shows an undecodable name with
 * replacement characters while path() keeps the raw string.
 */
#include "base/failure.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quillbrook::base {
namespace {

// One table row: name becomes the generated test's suffix, and number and text are what Failure
// must report for the KnownFailure.
struct KnownCase {
    const char* name;
    KnownFailure failure;
    int number;
    const char* text;
};

class KnownFailures : public ::testing::TestWithParam<KnownCase> {};

// A failure about no file has no separate cause, so reason() must equal the whole description and
// path() must be empty.
TEST_P(KnownFailures, CarryTheirNumberAndText) {
    const KnownCase& row = GetParam();
    const Failure failure(row.failure);
    EXPECT_EQ(failure.number(), row.number);
    EXPECT_EQ(failure.description(), QString::fromLatin1(row.text));
    EXPECT_EQ(failure.reason(), failure.description());
    EXPECT_TRUE(failure.path().isEmpty());
}

// InvalidCall and IndexOutOfBounds share number 5, so only the text tells those two rows apart.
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

// renumbered(53) replaces only the number; the path, the platform's reason and their joined
// description must come through unchanged.
TEST(Failure, AboutAFileKeepsTheFileAndTheCauseApartThroughARenumbering) {
    const Failure failure = Failure::fromErrno(ENOENT, QStringLiteral("/d/a.csv")).renumbered(53);
    EXPECT_EQ(failure.number(), 53);
    EXPECT_EQ(failure.description(), QStringLiteral("/d/a.csv: No such file or directory"));
    EXPECT_EQ(failure.path(), QStringLiteral("/d/a.csv"));
    EXPECT_EQ(failure.reason(), QStringLiteral("No such file or directory"));
}

// ENOENT and ENOTDIR both count as missing and become FileNotFound with the path kept; EACCES must
// stay PermissionDenied.
TEST(Failure, AMissingFileIsFileNotFoundAndEveryOtherFailureStays) {
    const QString path = QStringLiteral("/d/a.csv");
    for (const int error : {ENOENT, ENOTDIR}) {
        const Failure missing = Failure::fromErrno(error, path).missingAsFileNotFound();
        EXPECT_EQ(missing.number(), FailureNumber::FileNotFound);
        EXPECT_EQ(missing.path(), path);
    }
    EXPECT_EQ(Failure::fromErrno(EACCES, path).missingAsFileNotFound().number(),
              FailureNumber::PermissionDenied);
}

// 0xDCE9 is the unit DecodePath gives the lone byte 0xE9. The description shows it as U+FFFD, but
// path() keeps 0xDCE9 so the name can still be encoded back to its bytes.
TEST(Failure, AboutAFileShowsAnUndecodableNameWithReplacementCharacters) {
    const QString path = QStringLiteral("/d/caf") + QChar(0xDCE9) + QStringLiteral(".csv");
    const Failure failure = Failure::aboutFile(path, QStringLiteral("Is a FIFO, not a regular file"), 75);
    EXPECT_EQ(failure.description(), QStringLiteral(u"/d/caf\uFFFD.csv: Is a FIFO, not a regular file"));
    EXPECT_EQ(failure.path(), path);
}

}  // namespace
}  // namespace quillbrook::base
