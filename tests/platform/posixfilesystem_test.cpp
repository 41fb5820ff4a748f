/*
 * Exercises PosixFileSystem against real folders built by ScanTree. It covers attribute values per
 * entry kind, read-only detection from mode bits, and names whose bytes are not UTF-8. It also
 * covers folder identity through links, sorted listings of sub-folders and files, permission
 * failures, and deletion with and without force. Expected failures are compared by number through
 * failureNumberOf.
 */
#include "platform/posixfilesystem.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "support/scantree.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace quillbrook::platform {
namespace {

using testing::ScanTree;

// Runs call and returns the number of the Failure it throws, or 0 when it returns normally, so an
// unexpected success fails the comparison instead of passing. Exceptions of other types are not
// caught here.
int failureNumberOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const base::Failure& failure) {
        return failure.number();
    }
    return 0;
}

class PosixFileSystemTest : public ::testing::Test {
protected:
    /// A folder with one entry of every kind a listing meets.
    void everyKind() {
        // dir/inner makes dir non-empty. The links to gone are broken from the start, and the
        // dotted copy shows whether the leading dot adds to the link's value.
        tree.folders({"dir/inner", ".dotdir", "Dir2"});
        tree.files({"file", ".dotfile", "B.csv", "b.csv", "a.csv"});
        tree.link("linkfile", tree.path("file"));
        tree.link("linkdir", tree.path("dir"));
        tree.link("brokenlink", tree.path("gone"));
        tree.link(".brokenlink", tree.path("gone"));
        tree.fifo("pipe");
        tree.socket("socket");
    }

    ScanTree tree;
    PosixFileSystem fileSystem;
};

// Values add up. A leading dot adds 2 (dir 16, .dotdir 18). A link adds 1024 to what its target
// gives (linkfile 1024 + 32 = 1056). A broken link has 1024 alone, and a trailing slash on a link
// to a folder still reports the link. Pipes and sockets give 0.
TEST_F(PosixFileSystemTest, AttributeValuesByKind) {
    everyKind();
    const struct {
        const char* relative;
        int value;
    } table[] = {
        {"dir", 16},          {"dir/", 16},          {".dotdir", 18},   {"file", 32},
        {".dotfile", 34},     {"linkfile", 1056},    {"linkdir", 1040}, {"linkdir/", 1040},
        {"brokenlink", 1024}, {".brokenlink", 1026}, {"pipe", 0},       {"socket", 0},
    };
    for (const auto& row : table) {
        EXPECT_EQ(fileSystem.attributes(tree.path(row.relative)), row.value) << row.relative;
    }
    // A missing path and an empty path both fail with PathNotFound rather than returning 0.
    EXPECT_EQ(failureNumberOf([&] { fileSystem.attributes(tree.path("gone")); }),
              base::FailureNumber::PathNotFound);
    EXPECT_EQ(failureNumberOf([&] { fileSystem.attributes(QString()); }), base::FailureNumber::PathNotFound);
}

// The same answer for every user, root included: only the mode bits count.
TEST_F(PosixFileSystemTest, ReadOnlyWhenNoWriteBitIsSet) {
    tree.folders({"locked"});
    tree.files({"ro", ".ro", "ownerOnly", "othersOnly"});
    tree.permissions("ro", 0444);
    tree.permissions(".ro", 0444);
    tree.permissions("ownerOnly", 0600);
    tree.permissions("othersOnly", 0442);
    tree.permissions("locked", 0555);
    tree.link("linkToRo", tree.path("ro"));
    // No write bit adds 1: ro 32 + 1 = 33, .ro 32 + 2 + 1 = 35, locked 16 + 1 = 17, and the link
    // to ro 1024 + 32 + 1 = 1057. Any single write bit, owner's or others', keeps the plain 32.
    EXPECT_EQ(fileSystem.attributes(tree.path("ro")), 33);
    EXPECT_EQ(fileSystem.attributes(tree.path(".ro")), 35);
    EXPECT_EQ(fileSystem.attributes(tree.path("ownerOnly")), 32);
    EXPECT_EQ(fileSystem.attributes(tree.path("othersOnly")), 32);
    EXPECT_EQ(fileSystem.attributes(tree.path("locked")), 17);
    EXPECT_EQ(fileSystem.attributes(tree.path("linkToRo")), 1057);
    // Puts the folder back to an ordinary mode before the tree is removed.
    tree.permissions("locked", 0755);
}

// Names that are not UTF-8 (an old Latin-1 archive) are listed, opened, described and removed.
TEST_F(PosixFileSystemTest, NamesThatAreNotUtf8WorkEverywhere) {
    // Built with raw system calls from encoded bytes, because the name holds a byte that is not
    // valid UTF-8 and must reach the disk unchanged.
    const QByteArray folderName = base::EncodePath(tree.root()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folderName.constData(), 0755), 0);
    const QByteArray fileName = folderName + "/caf\xE9.csv";
    const int fd = ::open(fileName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "a,b", 3), 3);
    ::close(fd);

    const QStringList folders = fileSystem.subFolders(fileSystem.getFolder(tree.root()));
    ASSERT_EQ(folders.size(), 1);
    // The listed name, joined back onto the root, must encode to exactly the bytes created, so
    // nothing is lost on the way through QString.
    const QString folder = tree.path(folders.first());
    EXPECT_EQ(base::EncodePath(folder), folderName);
    EXPECT_EQ(fileSystem.attributes(folder), 16);
    const QStringList files = fileSystem.fileNames(folder);
    ASSERT_EQ(files.size(), 1);
    // Only the shown form puts U+FFFD in place of the undecodable byte; the name itself still
    // opens, reads and deletes the file.
    EXPECT_EQ(base::ShownPath(files.first()), QStringLiteral(u"caf\uFFFD.csv"));
    const QString file = folder + QLatin1Char('/') + files.first();
    EXPECT_TRUE(PathExists(file));
    EXPECT_EQ(fileSystem.openAsTextStream(file, TextFormat::Ascii)->read(10), QStringLiteral("a,b"));
    fileSystem.deleteFile(file, false);
    EXPECT_FALSE(PathExists(file));
}

// getFolder keeps the link's attributes and the path as given, trailing slash included. It reports
// the device and inode of the folder the link leads to, so both objects identify the same folder.
// A missing path and a plain file both fail with PathNotFound.
TEST_F(PosixFileSystemTest, FolderObjectIdentifiesTheFolderThroughLinks) {
    everyKind();
    const Folder direct = fileSystem.getFolder(tree.path("dir"));
    const Folder linked = fileSystem.getFolder(tree.path("linkdir") + QLatin1Char('/'));
    EXPECT_EQ(direct.attributes, 16);
    EXPECT_EQ(linked.attributes, 1040);
    EXPECT_EQ(linked.path, tree.path("linkdir") + QLatin1Char('/'));
    EXPECT_EQ(std::make_pair(direct.device, direct.inode), std::make_pair(linked.device, linked.inode));
    EXPECT_FALSE(direct.isRootFolder);
    EXPECT_TRUE(fileSystem.getFolder(QStringLiteral("/")).isRootFolder);
    EXPECT_EQ(failureNumberOf([&] { fileSystem.getFolder(tree.path("gone")); }),
              base::FailureNumber::PathNotFound);
    EXPECT_EQ(failureNumberOf([&] { fileSystem.getFolder(tree.path("file")); }),
              base::FailureNumber::PathNotFound);
}

// Only folders and links to folders are listed, dot folders included. Files, the broken link, the
// pipe and the socket are left out, and case is ignored, so dir comes before Dir2.
TEST_F(PosixFileSystemTest, SubFoldersAreFoldersAndLinksToFoldersSortedIgnoringCase) {
    everyKind();
    EXPECT_EQ(fileSystem.subFolders(fileSystem.getFolder(tree.root())),
              QStringList({".dotdir", "dir", "Dir2", "linkdir"}));
    // A Folder filled in by hand for a missing path fails inside subFolders itself.
    Folder missing;
    missing.path = tree.path("gone");
    EXPECT_EQ(failureNumberOf([&] { fileSystem.subFolders(missing); }), base::FailureNumber::PathNotFound);
}

TEST_F(PosixFileSystemTest, FileNamesAreRegularFilesAndLinksToThemTiesByExactName) {
    everyKind();
    // Case is ignored first, and names equal apart from case fall back to exact order, so B.csv
    // comes before b.csv. The broken link, the link to a folder, the pipe and the socket are not
    // counted as files.
    EXPECT_EQ(fileSystem.fileNames(tree.root()),
              QStringList({".dotfile", "a.csv", "B.csv", "b.csv", "file", "linkfile"}));
    EXPECT_EQ(failureNumberOf([&] { fileSystem.fileNames(tree.path("file")); }),
              base::FailureNumber::PathNotFound);
}

TEST_F(PosixFileSystemTest, OneReadGivesBothListings) {
    everyKind();
    const Folder root = fileSystem.getFolder(tree.root());
    // folderEntries must give both lists at once, each equal to what the separate calls give for
    // the same folder.
    const FolderEntries entries = fileSystem.folderEntries(root);
    EXPECT_EQ(entries.subFolders, fileSystem.subFolders(root));
    ASSERT_TRUE(entries.fileNames.has_value());
    EXPECT_EQ(*entries.fileNames, fileSystem.fileNames(tree.root()));
}

TEST_F(PosixFileSystemTest, UnreadableFolderFailsWithPermissionDenied) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads any folder";
    }
    tree.folders({"locked/inner"});
    tree.permissions("locked", 0);
    // Both numbers are captured and the mode restored before they are checked, so the tree,
    // locked/inner included, can be removed afterwards.
    const int subFolders = failureNumberOf([&] { fileSystem.subFolders(Folder{tree.path("locked"), 16}); });
    const int fileNames = failureNumberOf([&] { fileSystem.fileNames(tree.path("locked")); });
    tree.permissions("locked", 0755);
    EXPECT_EQ(subFolders, base::FailureNumber::PermissionDenied);
    EXPECT_EQ(fileNames, base::FailureNumber::PermissionDenied);
}

TEST_F(PosixFileSystemTest, IsFolderAgreesWithTheAttributeValue) {
    everyKind();
    // Covers trailing slashes, links, a broken link, special files, a missing path and a path
    // through a file. Where attributes throws, the expected answer is false, so isFolder must
    // answer without throwing.
    for (const char* relative : {"dir", "dir/", "linkdir", "linkdir/", ".dotdir", "file", "linkfile",
                                 "brokenlink", "pipe", "socket", "gone", "file/x"}) {
        const QString path = tree.path(relative);
        bool viaAttributes = false;
        try {
            viaAttributes = (fileSystem.attributes(path) & Attribute::Directory) != 0;
        } catch (const base::Failure&) {
        }
        EXPECT_EQ(fileSystem.isFolder(path), viaAttributes) << relative;
    }
    EXPECT_FALSE(fileSystem.isFolder(QString()));
}

TEST_F(PosixFileSystemTest, PathExistsForFilesAndFoldersOnly) {
    everyKind();
    EXPECT_TRUE(PathExists(tree.path("file")));
    EXPECT_TRUE(PathExists(tree.path("dir")));
    EXPECT_TRUE(PathExists(tree.path("linkdir")));
    EXPECT_FALSE(PathExists(tree.path("gone")));
    // Links are followed: the link to a folder exists, but a broken link does not, since its
    // target is missing.
    EXPECT_FALSE(PathExists(tree.path("brokenlink")));
    EXPECT_FALSE(PathExists(QString()));
}

TEST_F(PosixFileSystemTest, TextStreamsAndDeletionReachTheFile) {
    const QString path = tree.path("t.txt");
    // Written as UTF-8 and read back with a count larger than the text, so the whole
    // four-character string must come back.
    auto writer = fileSystem.openTextFile(path, IoMode::ForWriting, TextFormat::Utf8);
    writer->write(QStringLiteral("caf\u00e9"));
    writer->close();
    auto reader = fileSystem.openAsTextStream(path, TextFormat::Utf8);
    EXPECT_EQ(reader->read(100), QStringLiteral("caf\u00e9"));
    reader->close();
    fileSystem.deleteFile(path, true);
    EXPECT_FALSE(PathExists(path));
}

TEST_F(PosixFileSystemTest, DeleteFileRemovesTheFile) {
    const QString path = tree.path("1.csv");
    tree.file("1.csv");
    // Without force, an ordinary writable file is removed.
    DeleteFileForced(path, false);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(PosixFileSystemTest, DeleteFileReportsAMissingFileAsFileNotFound) {
    try {
        // A missing file gives FileNotFound, not the PathNotFound that attributes and the listings
        // use.
        DeleteFileForced(tree.path("1.csv"), true);
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::FileNotFound);
    }
}

// Without force, a file with no write bits is refused with PermissionDenied and left in place;
// with force, the same call removes it. There is no root skip here, so the refusal must come from
// the mode bits themselves.
TEST_F(PosixFileSystemTest, DeleteFileNeedsForceForAReadOnlyFile) {
    const QString path = tree.path("1.csv");
    tree.file("1.csv");
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0444), 0);
    try {
        DeleteFileForced(path, false);
        FAIL() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_EQ(failure.number(), base::FailureNumber::PermissionDenied);
    }
    EXPECT_TRUE(QFile::exists(path));
    DeleteFileForced(path, true);
    EXPECT_FALSE(QFile::exists(path));
}

}  // namespace
}  // namespace quillbrook::platform
