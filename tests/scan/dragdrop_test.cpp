/*
 * Checks drag-and-drop handling: which MIME payloads count as a list of local files, how their
 * file URLs become native paths, and what ListView1_OLEDragDrop adds once it is given those paths.
 * The first two tests work on QMimeData alone. The Drop fixture takes the folder tree, scripted
 * file system, fake dialogs and added() recorder from ScanPorts. Each of its tests builds a tree,
 * drops paths, and compares what was added and whether any error box appeared.
 */
#include "scan/dragdrop.h"

#include "scanports.h"

#include "base/nativepath.h"
#include "platform/errorbox.h"

#include <QMimeData>
#include <QSysInfo>
#include <QUrl>

#include <gtest/gtest.h>

namespace quillbrook::scan {
namespace {

// Text that looks like a path is refused, and so is a lone web URL. A URL list with a web address
// among local ones is still offered: DroppedPaths keeps the local entries in order, leaves out the
// web one, keeps the folder, and decodes the space in "b c".
TEST(DragData, OnlyAListOfLocalFilesIsOffered) {
    QMimeData text;
    text.setText(QStringLiteral("/home/user/a.csv"));
    EXPECT_FALSE(OffersFileList(text));

    QMimeData web;
    web.setUrls({QUrl(QStringLiteral("https://example.org/a.csv"))});
    EXPECT_FALSE(OffersFileList(web));

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(QStringLiteral("/data/b c.csv")),
                   QUrl(QStringLiteral("https://example.org/skip.csv")),
                   QUrl::fromLocalFile(QStringLiteral("/data/folder"))});
    EXPECT_TRUE(OffersFileList(files));
    EXPECT_EQ(DroppedPaths(files), QStringList({"/data/b c.csv", "/data/folder"}));
}

// Raw text/uri-list with CRLF separators. "localhost" in either case and this machine's host name
// count as local, a foreign host is dropped, and escapes are decoded. A UTF-8 escape gives the
// accented letter, while the lone-byte escape must equal what base::DecodePath makes of the raw
// bytes.
TEST(DragData, FileAddressesAsFileManagersWriteThem) {
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"),
                 "file://localhost/data/a.csv\r\n"
                 "file://LOCALHOST/data/b%20c.csv\r\n"
                 "file://" +
                     QSysInfo::machineHostName().toUtf8() +
                     "/data/own.csv\r\n"
                     "file://elsewhere.example/data/remote.csv\r\n"
                     "file:///data/caf%C3%A9.csv\r\n"
                     "file:///data/caf%E9.csv\r\n");
    EXPECT_EQ(DroppedPaths(data),
              QStringList({"/data/a.csv", "/data/b c.csv", "/data/own.csv",
                           QStringLiteral(u"/data/caf\u00E9.csv"), base::DecodePath("/data/caf\xE9.csv")}));
}

class Drop : public ::testing::Test, protected testing::ScanPorts {
protected:
    // Turns names relative to the test tree into full paths and hands them to the handler through
    // the shared ports.
    void drop(const QStringList& relatives) { ListView1_OLEDragDrop(ports, paths(relatives)); }
};

// Dropped files are added unfiltered: the "~$" name, the dot-file and the named pipe all go in.
// The path with a doubled slash is added exactly as delivered, not normalized.
TEST_F(Drop, FileOfAnyKindIsAddedAsDelivered) {
    tree.files({"~$picture.png", ".hidden.jpg"});
    tree.fifo("pipe");
    const QStringList delivered{tree.path("~$picture.png"), tree.root() + "//.hidden.jpg", tree.path("pipe")};
    ListView1_OLEDragDrop(ports, delivered);
    EXPECT_EQ(added(), delivered);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Expanding a dropped folder does filter. The "~$" lock file, the dot-file, the pipe and the
// broken link are skipped, and files come level by level: F's own files first (a.CSV before
// b.txt), then deep, then deeper.
TEST_F(Drop, FolderAddsEveryQualifyingFileBelowItBreadthFirst) {
    tree.folders({"F/deep/deeper", "F/empty"});
    tree.files({"F/b.txt", "F/a.CSV", "F/~$lock.docx", "F/.writable", "F/deep/x.bin", "F/deep/deeper/y"});
    tree.fifo("F/pipe");
    tree.link("F/broken", tree.path("gone"));
    // Guards the scripted attribute value of the dot-file; the expected list below relies on it.
    EXPECT_EQ(fileSystem.attributes(tree.path("F/.writable")), 34);
    drop({"F"});
    EXPECT_EQ(added(), paths({"F/a.CSV", "F/b.txt", "F/deep/x.bin", "F/deep/deeper/y"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Folders expand in drop order, not sorted, so Two's file precedes One's.
TEST_F(Drop, TwoFoldersAreEachListedOnceInDropOrder) {
    tree.folders({"One/sub", "Two"});
    tree.files({"One/1.csv", "One/sub/2.csv", "Two/3.csv"});
    drop({"Two", "One"});
    EXPECT_EQ(added(), paths({"Two/3.csv", "One/1.csv", "One/sub/2.csv"}));
}

// There is no de-duplication across dropped items: the file is added once by the folder and once
// on its own.
TEST_F(Drop, FolderAndAFileInsideItAddThatFileTwice) {
    tree.folders({"F"});
    tree.files({"F/a.csv"});
    drop({"F", "F/a.csv"});
    EXPECT_EQ(added(), paths({"F/a.csv", "F/a.csv"}));
}

TEST_F(Drop, EmptyFolderAddsNothing) {
    tree.folders({"empty"});
    drop({"empty"});
    EXPECT_TRUE(added().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// A link inside F that points back to F must not make the expansion repeat.
TEST_F(Drop, SymbolicLinkLoopAddsEachFileOnce) {
    tree.folders({"F/sub"});
    tree.files({"F/a.csv", "F/sub/b.csv"});
    tree.link("F/sub/back", tree.path("F"));
    drop({"F"});
    EXPECT_EQ(added(), paths({"F/a.csv", "F/sub/b.csv"}));
}

// The missing path gives exactly one box, whose text ErrorBoxText builds from the path plus the
// system message, a location string and 0. The handler then carries on and still adds kept.csv.
TEST_F(Drop, FailureIsReportedAndTheRemainingPathsAreStillAdded) {
    tree.files({"kept.csv"});
    drop({"vanished.csv", "kept.csv"});
    EXPECT_EQ(added(), paths({"kept.csv"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        dialogs.boxes[0].text,
        platform::ErrorBoxText(tree.path("vanished.csv") + QStringLiteral(": No such file or directory"),
                               QStringLiteral("in Pindrel2021/08/31.Form1.ListView1_OLEDragDrop "), 0));
}

}  // namespace
}  // namespace quillbrook::scan
