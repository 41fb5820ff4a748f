/*
 * Tests three folder-listing helpers. MatchesWildcard's pattern rules run through a named
 * parameter table. IsOpenableFile must accept only readable regular files. ListFolderFiles reads a
 * folder through a ScriptedFileSystem and returns the bare names of the openable files that match
 * a pattern. The fixture pairs a real temporary ScanTree with the scripted file system, so most
 * tests act on real files, and one test scripts a failure instead.
 */
#include "scan/folderlisting.h"

#include "scriptedfilesystem.h"
#include "support/scantree.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace quillbrook::scan {
namespace {

// One table row; name becomes the test's suffix through the instantiation's name generator, so
// each name must be a unique valid identifier.
struct WildcardCase {
    const char* name;
    const char16_t* file;
    const char16_t* pattern;
    bool matches;
};

class Wildcard : public ::testing::TestWithParam<WildcardCase> {};

TEST_P(Wildcard, Matches) {
    const WildcardCase& row = GetParam();
    EXPECT_EQ(MatchesWildcard(QString::fromUtf16(row.file), QString::fromUtf16(row.pattern)), row.matches);
}

// Rules the rows show: matching ignores case, accented letters included; "*" takes zero or more
// characters and backtracks (x.csv.csv matches *.csv); "?" is exactly one character; a trailing
// ".*" also matches the bare stem; "*.*" matches names with no dot; brackets are literal.
INSTANTIATE_TEST_SUITE_P(
    Table, Wildcard,
    ::testing::Values(WildcardCase{"Extension", u"b.csv", u"*.csv", true},
                      WildcardCase{"ExtensionIgnoresCase", u"a.CSV", u"*.csv", true},
                      WildcardCase{"LongerExtensionDoesNotMatch", u"c.csv.bak", u"*.csv", false},
                      WildcardCase{"StarMatchesNothing", u".csv", u"*.csv", true},
                      WildcardCase{"StarDotStarMatchesNameWithoutDot", u"README", u"*.*", true},
                      WildcardCase{"StarDotStarMatchesDotFile", u".hidden", u"*.*", true},
                      WildcardCase{"TrailingDotStarMatchesBareName", u"report", u"report.*", true},
                      WildcardCase{"TrailingDotStarNeedsTheStem", u"reports", u"report.*", false},
                      WildcardCase{"QuestionIsOneCharacter", u"a1.csv", u"a?.csv", true},
                      WildcardCase{"QuestionIsNotZeroCharacters", u"a.csv", u"a?.csv", false},
                      WildcardCase{"DoubleDotPattern", u"a..csv", u"*..csv", true},
                      WildcardCase{"DoubleDotPatternNeedsBothDots", u"a.csv", u"*..csv", false},
                      WildcardCase{"TwoExtensions", u"a.b.csv", u"*.*.csv", true},
                      WildcardCase{"TwoExtensionsNeedTwoDots", u"a.csv", u"*.*.csv", false},
                      WildcardCase{"AccentedLettersIgnoreCase", u"\u00c9T\u00c9.csv", u"\u00e9t\u00e9.*",
                                   true},
                      WildcardCase{"BracketsAreLiteral", u"[a].csv", u"[a].csv", true},
                      WildcardCase{"BracketsAreNotAClass", u"a.csv", u"[a].csv", false},
                      WildcardCase{"StarBacktracks", u"x.csv.csv", u"*.csv", true}),
    [](const ::testing::TestParamInfo<WildcardCase>& info) { return std::string(info.param.name); });

// Links are judged by their target, so a link to a plain file qualifies and a broken link does
// not. /dev/null is a device rather than a regular file, and the empty path is rejected.
TEST(OpenableFile, OnlyReadableRegularFilesQualify) {
    testing::ScanTree tree;
    tree.folders({"folder"});
    tree.file("plain.csv");
    tree.fifo("pipe.csv");
    tree.socket("socket.csv");
    tree.link("link.csv", tree.path("plain.csv"));
    tree.link("broken.csv", tree.path("gone.csv"));
    const struct {
        QString path;
        bool openable;
    } table[] = {
        {tree.path("plain.csv"), true},
        {tree.path("link.csv"), true},
        {tree.path("folder"), false},
        {tree.path("pipe.csv"), false},
        {tree.path("socket.csv"), false},
        {tree.path("broken.csv"), false},
        {tree.path("gone.csv"), false},
        {QStringLiteral("/dev/null"), false},
        {QString(), false},
    };
    for (const auto& row : table) {
        // The streamed path names the failing row in the test output.
        EXPECT_EQ(IsOpenableFile(row.path), row.openable) << row.path.toStdString();
    }
}

class FolderListing : public ::testing::Test {
protected:
    testing::ScanTree tree;
    testing::ScriptedFileSystem fileSystem;
};

// Unlike folder expansion on drop, dot-files and "~" names are kept here. The folder named
// sub.csv, the pipe, the socket and the broken link are left out, and the link to notes.txt is
// listed under its own name. The second call shows that a trailing slash is accepted and that
// "*.*" takes every name.
TEST_F(FolderListing, ListsMatchingOpenableFilesInListingOrder) {
    tree.folders({"sub.csv"});
    tree.files({"b.csv", "a.CSV", "c.csv.bak", ".hidden.csv", "~lock.csv", "notes.txt"});
    tree.fifo("pipe.csv");
    tree.socket("socket.csv");
    tree.link("broken.csv", tree.path("gone"));
    tree.link("link.csv", tree.path("notes.txt"));
    EXPECT_EQ(ListFolderFiles(fileSystem, tree.root(), QStringLiteral("*.csv")),
              QStringList({".hidden.csv", "a.CSV", "b.csv", "link.csv", "~lock.csv"}));
    EXPECT_EQ(
        ListFolderFiles(fileSystem, tree.root() + QLatin1Char('/'), QStringLiteral("*.*")),
        QStringList({".hidden.csv", "a.CSV", "b.csv", "c.csv.bak", "link.csv", "notes.txt", "~lock.csv"}));
}

// Builds a folder and files whose names are raw bytes that are not UTF-8, using system calls on
// byte paths. The listed name must equal DecodePath of those bytes and must still open when joined
// to the decoded folder path.
TEST_F(FolderListing, NamesThatAreNotUtf8AreListedAndOpen) {
    const QByteArray folder = base::EncodePath(tree.root()) + "/\xC4rchiv";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    for (const char* name : {"caf\xE9.csv", "plain.csv"}) {
        const int fd = ::open((folder + '/' + name).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    const QString folderPath = base::DecodePath(folder);
    const QStringList names = ListFolderFiles(fileSystem, folderPath, QStringLiteral("*.csv"));
    ASSERT_EQ(names, QStringList({base::DecodePath("caf\xE9.csv"), QStringLiteral("plain.csv")}));
    EXPECT_TRUE(IsOpenableFile(folderPath + QLatin1Char('/') + names.first()));
}

TEST_F(FolderListing, UnreadableFileIsLeftOut) {
    // Root ignores file modes, so the unreadable case cannot be produced there.
    if (testing::RunningAsRoot()) {
        GTEST_SKIP() << "root opens any file";
    }
    tree.files({"open.csv", "closed.csv"});
    // Mode 0 makes closed.csv unreadable; it is left out even though its name matches.
    tree.permissions("closed.csv", 0);
    EXPECT_EQ(ListFolderFiles(fileSystem, tree.root(), QStringLiteral("*.csv")), QStringList{"open.csv"});
}

// A missing folder yields an empty list, not a failure, just like an empty one.
TEST_F(FolderListing, MissingOrEmptyFolderGivesNoNames) {
    tree.folders({"empty"});
    EXPECT_TRUE(ListFolderFiles(fileSystem, tree.path("missing"), QStringLiteral("*.*")).isEmpty());
    EXPECT_TRUE(ListFolderFiles(fileSystem, tree.path("empty"), QStringLiteral("*.*")).isEmpty());
}

// Unlike a missing folder, a scripted PermissionDenied from the name listing must propagate as
// base::Failure with its number intact. FAIL is reached only if nothing was thrown.
TEST_F(FolderListing, OtherListingFailuresReachTheCaller) {
    fileSystem.failOn(testing::ScriptedFileSystem::Op::FileNames, tree.root(),
                      base::FailureNumber::PermissionDenied);
    try {
        ListFolderFiles(fileSystem, tree.root(), QStringLiteral("*.*"));
        FAIL() << "the failure was swallowed";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PermissionDenied);
    }
}

}  // namespace
}  // namespace quillbrook::scan
