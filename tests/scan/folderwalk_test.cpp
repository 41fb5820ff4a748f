/*
 * Tests GetSubDirectories2016, which grows a list of folder entries (paths ending in "/") from a
 * seed into its subfolders, breadth-first and optionally recursive. The FolderWalk fixture wires a
 * real ScanTree, a ScriptedFileSystem that injects failures, fake dialogs behind an
 * ErrorBoxReporter and a yield-counting FakeShell into one WalkContext. Parameter tables cover
 * which seeds and failure numbers keep, drop or report a folder. Two local fakes build chains too
 * deep for ordinary paths: LongChain on disk through descriptor-relative calls, and
 * ChainFileSystem in memory.
 */
#include "scan/folderwalk.h"

#include "scan/folderlisting.h"

#include "scriptedfilesystem.h"
#include "support/scantree.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "platform/errorbox.h"
#include "support/fakedialogs.h"
#include "support/fakes.h"

#include <QDir>
#include <QThread>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace quillbrook::scan {
namespace {

using base::FailureNumber::PathFileAccess;
using base::FailureNumber::PathNotFound;
using base::FailureNumber::PermissionDenied;
using testing::ScriptedFileSystem;
using Op = ScriptedFileSystem::Op;

class FolderWalk : public ::testing::Test {
protected:
    // An empty relativeSeed means the tree root. The function appends to the list it is given, so
    // the seed comes first in the result.
    QStringList walk(const QString& relativeSeed = QString(), bool recurse = true) {
        QStringList folders{tree.entry(relativeSeed)};
        GetSubDirectories2016(folders, recurse, context);
        return folders;
    }
    // Converts relative names to entry form, trailing slash included, so expectations compare like
    // with like.
    QStringList entries(const QStringList& relatives) const {
        QStringList result;
        for (const QString& relative : relatives) {
            result << tree.entry(relative);
        }
        return result;
    }
    /// The tree of the documented example: R has A and B, A has A1 and A2, B has B1, A1 has X.
    void exampleTree() { tree.folders({"A/A1/X", "A/A2", "B/B1"}); }

    // Members initialize in declaration order, and errorBox needs dialogs while context needs
    // fileSystem, shell and errorBox, so these declarations must stay in this order.
    testing::ScanTree tree;
    ScriptedFileSystem fileSystem;
    testing::FakeDialogs dialogs;
    platform::ErrorBoxReporter errorBox{dialogs};
    testing::FakeShell shell;
    WalkContext context{fileSystem, shell, errorBox};
};

// Level by level: the seed, then A and B, then A's children before B's, and X last.
TEST_F(FolderWalk, ExampleTreeComesOutBreadthFirst) {
    exampleTree();
    EXPECT_EQ(walk(), entries({"", "A", "B", "A/A1", "A/A2", "B/B1", "A/A1/X"}));
    EXPECT_TRUE(dialogs.boxes.empty());
    // One yield per folder entered (7), per subfolder seen (6), and per folder merged at each level it
    // passes through (X three times, A1 A2 B1 twice, A B once: 11).
    EXPECT_EQ(shell.yields, 24);
}

// "B" and "b" are distinct folders here. Order ignores case, and the pair that differs only in
// case comes out as B before b.
TEST_F(FolderWalk, SubfoldersComeInListingOrderIgnoringCase) {
    tree.folders({"b", "C", "a", "B"});
    EXPECT_EQ(walk(), entries({"", "a", "B", "b", "C"}));
}

TEST_F(FolderWalk, WithoutRecursionOnlyImmediateSubfoldersAreAdded) {
    exampleTree();
    EXPECT_EQ(walk(QString(), false), entries({"", "A", "B"}));
}

// A throw from the third yield stands for the shell abandoning the walk. Abandoned must pass
// through unchanged and must not be turned into an error box.
TEST_F(FolderWalk, AbandonedYieldUnwindsWithoutABox) {
    exampleTree();
    shell.onYield = [this] {
        if (shell.yields == 3) {
            throw base::Abandoned{};
        }
    };
    QStringList folders{tree.entry("")};
    EXPECT_THROW(GetSubDirectories2016(folders, true, context), base::Abandoned);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// attributes is scripted only when nonzero, root makes the seed the file system's root folder, and
// entered says whether its subfolders should be listed.
struct SeedCase {
    const char* name;
    bool exists;
    int attributes;  ///< scripted when not 0
    bool root;
    bool entered;
};

class FolderWalkSeed : public FolderWalk, public ::testing::WithParamInterface<SeedCase> {};

// The seed is never removed, whatever its eligibility. Entering is checked twice: through the
// added child and through the count of SubFolders calls.
TEST_P(FolderWalkSeed, SeedStaysAndIsEnteredOnlyWhenEligible) {
    const SeedCase& row = GetParam();
    tree.folders({"S/child"});
    // The missing seed keeps the trailing-slash entry form even though nothing exists there.
    const QString seed = row.exists ? tree.entry("S") : tree.path("missing/");
    if (row.attributes != 0) {
        fileSystem.setAttributes(seed, row.attributes);
    }
    if (row.root) {
        fileSystem.setRootFolder(seed);
    }
    QStringList folders{seed};
    GetSubDirectories2016(folders, true, context);
    QStringList expected{seed};
    if (row.entered) {
        expected << seed + QStringLiteral("child/");
    }
    EXPECT_EQ(folders, expected);
    EXPECT_EQ(fileSystem.calls(Op::SubFolders, seed), row.entered ? 1 : 0);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// The Root row shows that a root folder is entered even with the value that keeps
// HiddenSystemFolder out.
INSTANTIATE_TEST_SUITE_P(Table, FolderWalkSeed,
                         ::testing::Values(SeedCase{"Missing", false, 0, false, false},
                                           SeedCase{"HiddenSystemFolder", true, 22, false, false},
                                           SeedCase{"HiddenSystemReparsePoint", true, 1046, false, false},
                                           SeedCase{"RootWithHiddenSystemValue", true, 22, true, true},
                                           SeedCase{"ReadOnlyHiddenSystem", true, 23, false, true},
                                           SeedCase{"HiddenOnly", true, 18, false, true}),
                         [](const ::testing::TestParamInfo<SeedCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(FolderWalk, SeedAtThePathLimitIsNotEntered) {
    // Builds a real folder whose seed entry is exactly length characters, then expects it to be
    // entered at PathLimit - 1 but not at PathLimit, where the seed still stays in the list.
    for (const qsizetype length : {PathLimit - 1, PathLimit}) {
        // A real folder whose entry, trailing "/" included, is exactly `length` bytes long.
        QString folder = tree.path(QString::number(length));
        // left counts the characters still needed before the seed's final "/". Segments of 150 'p'
        // go on while more than NameLimit + 1 remain, then one segment of left - 1 fills the rest.
        // For example, left 10 adds "/" plus 9 'p', making left 0.
        for (qsizetype left = length - 1 - folder.size(); left > 0; left = length - 1 - folder.size()) {
            folder += QLatin1Char('/') + QString(left > NameLimit + 1 ? 150 : left - 1, u'p');
        }
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString seed = folder + QLatin1Char('/');
        // The names are ASCII, so this character count equals the byte length.
        ASSERT_EQ(seed.size(), length);
        QStringList folders{seed};
        GetSubDirectories2016(folders, true, context);
        EXPECT_EQ(folders, QStringList{seed});
        EXPECT_EQ(fileSystem.calls(Op::SubFolders, seed), length < PathLimit ? 1 : 0) << length;
    }
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Subfolders are judged as seeds are: sys and link are left out with their deep children, while ro
// and dot are kept and walked.
TEST_F(FolderWalk, IneligibleSubfoldersAreLeftOutWithTheirSubtrees) {
    tree.folders({"sys/deep", "link/deep", "ro/deep", "dot/deep"});
    fileSystem.setAttributes(tree.path("sys"), 22);
    fileSystem.setAttributes(tree.path("link"), 1046);
    fileSystem.setAttributes(tree.path("ro"), 23);
    fileSystem.setAttributes(tree.path("dot"), 18);
    EXPECT_EQ(walk(), entries({"", "dot", "ro", "dot/deep", "ro/deep"}));
}

// Unsafe: C0 controls including tab, DEL, the range 0x80 to 0x9F, and "?". The empty name,
// no-break space, accented and CJK letters, backslash, and a character outside the BMP are all
// accepted.
TEST(FolderNames, UnsafeCharactersTable) {
    const struct {
        const char16_t* name;
        bool unsafe;
    } table[] = {
        {u"", false},
        {u"plain", false},
        {u"\u0001x", true},
        {u"tab\there", true},
        {u"x\u001f", true},
        {u"del\u007f", true},
        {u"c1\u0080", true},
        {u"c1\u009f", true},
        {u"nbsp\u00a0", false},
        {u"what?", true},
        {u"caf\u00e9", false},
        {u"\u65e5\u672c", false},
        {u"back\\slash", false},
        {u"\U0001F600", false},
    };
    for (const auto& row : table) {
        const QString name = QString::fromUtf16(row.name);
        EXPECT_EQ(HasUnsafeNameChars(name), row.unsafe) << name.toStdString();
    }
}

// Folders with unsafe names are neither listed nor descended into; the accented one is walked with
// its child.
TEST_F(FolderWalk, FoldersWithUnsafeNamesAreNotFollowed) {
    tree.folders({QStringLiteral("ctl\u0001/below"), QStringLiteral("q?/below"),
                  QStringLiteral("c1\u0085/below"), QStringLiteral("\u00e9t\u00e9/below")});
    EXPECT_EQ(walk(), entries({"", QStringLiteral("\u00e9t\u00e9"), QStringLiteral("\u00e9t\u00e9/below")}));
}

// The link up to A, the twin link and the link to "." would all revisit folders already seen. Only
// the first path reaching each folder is listed, so twin and self add nothing.
TEST_F(FolderWalk, SymbolicLinkLoopIsWalkedOnce) {
    tree.folders({"A/B"});
    tree.link("A/B/up", tree.path("A"));
    tree.link("twin", tree.path("A"));
    tree.link("self", ".");
    EXPECT_EQ(walk(), entries({"", "A", "A/B"}));
}

// A link to a folder outside the tree is walked like a folder, with entries under the link's name.
TEST_F(FolderWalk, SymbolicLinkToAFolderIsFollowed) {
    testing::ScanTree elsewhere;
    elsewhere.folders({"inner"});
    tree.link("out", elsewhere.root());
    EXPECT_EQ(walk(), entries({"", "out", "out/inner"}));
}

// number is the failure to script; dropped says whether the failing folder should vanish from the
// list.
struct FailureCase {
    const char* name;
    int number;
    bool dropped;
};

class FolderWalkFailure : public FolderWalk, public ::testing::WithParamInterface<FailureCase> {};

// When A's subfolders cannot be read, a dropped number removes A silently, subtree and all. Any
// other number keeps A, but A1 is never reached.
TEST_P(FolderWalkFailure, UnreadableFolderIsDroppedSilentlyOtherFailuresKeepIt) {
    tree.folders({"A/A1", "B/B1"});
    fileSystem.failOn(Op::SubFolders, tree.path("A"), GetParam().number);
    const QStringList expected =
        GetParam().dropped ? entries({"", "B", "B/B1"}) : entries({"", "A", "B", "B/B1"});
    EXPECT_EQ(walk(), expected);
    EXPECT_TRUE(dialogs.boxes.empty());
}

// This time the failure is getting B's folder object after A was handled at the same level, and
// the same keep-or-drop rule applies.
TEST_P(FolderWalkFailure, LaterEntryOfALevelFailingItsFolderObjectFollowsTheSameRule) {
    tree.folders({"A/A1", "B/B1"});
    fileSystem.failOn(Op::GetFolder, tree.path("B"), GetParam().number, 0, 1);
    const QStringList expected =
        GetParam().dropped ? entries({"", "A", "A/A1"}) : entries({"", "A", "B", "A/A1"});
    EXPECT_EQ(walk(), expected);
    EXPECT_TRUE(dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Codes, FolderWalkFailure,
                         ::testing::Values(FailureCase{"PermissionDenied", PermissionDenied, true},
                                           FailureCase{"PathNotFound", PathNotFound, true},
                                           FailureCase{"OtherFailure", PathFileAccess, false}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             return std::string(info.param.name);
                         });

// Even the seed is removed when its own subfolders cannot be read with a dropped number, leaving
// an empty list.
TEST_F(FolderWalk, SeedDroppedWhenItsSubfoldersCannotBeRead) {
    tree.folders({"A"});
    fileSystem.failOn(Op::SubFolders, tree.path(""), PermissionDenied);
    EXPECT_TRUE(walk().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Root reads any folder, so a real mode-0 folder cannot block the walk there.
TEST_F(FolderWalk, RealPermissionDeniedDropsTheFolder) {
    if (testing::RunningAsRoot()) {
        GTEST_SKIP() << "root reads any folder; the scripted failures cover this rule";
    }
    tree.folders({"locked/inner", "open"});
    tree.permissions("locked", 0);
    const QStringList found = walk();
    // Permissions are restored before the expectations so the tree can be deleted afterwards.
    tree.permissions("locked", 0755);
    EXPECT_EQ(found, entries({"", "open"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// PathFileAccess is not a dropped number, so the seed stays. The one box carries the scripted
// message, the handler location and 112.
TEST_F(FolderWalk, FailureBeforeTheFirstEnumerationShowsOneBoxAndTheSeedStays) {
    tree.folders({"A"});
    fileSystem.failOn(Op::GetFolder, tree.path(""), PathFileAccess);
    EXPECT_EQ(walk(), entries({""}));
    // Without a folder object the seed cannot be entered; its later steps are not tried, so they add no box.
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              platform::ErrorBoxText(QStringLiteral("Scripted failure 75 on ") + tree.entry(""),
                                     platform::HandlerLocation::GetSubDirectories2016(), 112));
}

TEST_F(FolderWalk, FolderThatCannotBeLookedAtWhileMergingIsLeftOutWithOneBox) {
    tree.folders({"A/A1", "B/B1"});
    // B's folder object cannot be had: after A's enumeration that keeps B silently (not a code the walk
    // drops); merging B into the seed's list asks again, reports, and leaves B out.
    fileSystem.failOn(Op::GetFolder, tree.path("B"), PathFileAccess);
    // The box's location part is what sets this case apart from the deep case below.
    EXPECT_EQ(walk(), entries({"", "A", "A/A1"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("GetSubDirectories2016 at line 158\r\r")));
}

// The failure three levels down loses C and D. The single box names a different location from the
// merge case.
TEST_F(FolderWalk, DeepFolderThatCannotBeLookedAtGivesOneBoxForAllLevels) {
    tree.folders({"A/B/C/D"});
    fileSystem.failOn(Op::GetFolder, tree.path("A/B/C"), PathFileAccess);
    EXPECT_EQ(walk(), entries({"", "A", "A/B"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_TRUE(dialogs.boxes[0].text.contains(QStringLiteral("GetSubDirectories2016 at line 112\r\r")));
}

TEST_F(FolderWalk, FolderRemovedAfterItsParentWasListedIsLeftOutSilently) {
    tree.folders({"A/A1", "B"});
    // A vanishes after the seed's enumeration named it: the existence tests ask anew and skip it.
    fileSystem.failOn(Op::Attributes, tree.path("A"), PathNotFound);
    EXPECT_EQ(walk(), entries({"", "B"}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

// Names made of raw non-UTF-8 bytes are walked, and encoding each found entry must give back the
// exact bytes on disk.
TEST_F(FolderWalk, FolderNamesThatAreNotUtf8AreWalked) {
    const QByteArray root = base::EncodePath(tree.root());
    ASSERT_EQ(::mkdir((root + "/caf\xE9").constData(), 0755), 0);
    ASSERT_EQ(::mkdir((root + "/caf\xE9/\xFF").constData(), 0755), 0);
    const QStringList found = walk();
    ASSERT_EQ(found.size(), 3);
    EXPECT_EQ(base::EncodePath(found[1]), root + "/caf\xE9/");
    EXPECT_EQ(base::EncodePath(found[2]), root + "/caf\xE9/\xFF/");
    EXPECT_TRUE(dialogs.boxes.empty());
}

/// A chain of folders, each holding one file, whose full paths grow past PATH_MAX; made and removed
/// relative to open folders, since the kernel refuses the long paths themselves.
class LongChain final {
public:
    // Each level makes the folder relative to the previous descriptor, opens it, and creates the
    // file inside. The loop stops once an open returns a negative descriptor. m_folders starts
    // with the root's descriptor, then holds one per level.
    LongChain(const QString& root, const QByteArray& name, const QByteArray& fileName, int depth)
        : m_name(name), m_fileName(fileName) {
        m_folders.push_back(::open(base::EncodePath(root).constData(), O_DIRECTORY | O_CLOEXEC));
        for (int level = 0; level < depth && m_folders.back() >= 0; ++level) {
            ::mkdirat(m_folders.back(), name.constData(), 0755);
            m_folders.push_back(::openat(m_folders.back(), name.constData(), O_DIRECTORY | O_CLOEXEC));
            ::close(::openat(m_folders.back(), fileName.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
    }
    // Works deepest first: it unlinks the level's file, closes that level's descriptor, then
    // removes the folder through its parent's descriptor, so every folder is empty when it is
    // removed.
    ~LongChain() {
        for (std::size_t level = m_folders.size() - 1; level > 0; --level) {
            ::unlinkat(m_folders[level], m_fileName.constData(), 0);
            ::close(m_folders[level]);
            ::unlinkat(m_folders[level - 1], m_name.constData(), AT_REMOVEDIR);
        }
        ::close(m_folders.front());
    }
    // A copy would close the same descriptors a second time.
    LongChain(const LongChain&) = delete;
    LongChain& operator=(const LongChain&) = delete;

private:
    QByteArray m_name;
    QByteArray m_fileName;
    // Owned descriptors; index 0 is the root, and index n is the folder n levels down.
    std::vector<int> m_folders;
};

// Twenty 250-character names push full paths well past the kernel's limit.
TEST_F(FolderWalk, TreeDeeperThanThePathLimitEndsSilentlyAtTheLimit) {
    const QByteArray name(250, 'd');
    const QString fileName = QString(200, u'f') + QStringLiteral(".csv");
    const LongChain chain(tree.root(), name, fileName.toLatin1(), 20);
    const QStringList found = walk();
    EXPECT_TRUE(dialogs.boxes.empty());
    // Every folder whose entry the kernel accepts is listed, and nothing beyond.
    QString expected = tree.entry("");
    for (const QString& entry : found) {
        EXPECT_EQ(entry, expected);
        expected += QString::fromLatin1(name) + QLatin1Char('/');
    }
    // The last listed entry fits within PathLimit, and the next one would not, so the walk stopped
    // exactly at the limit.
    EXPECT_LE(base::EncodePath(found.last()).size(), PathLimit);
    EXPECT_GT(base::EncodePath(expected).size(), PathLimit);
    // A file is listed only where its whole path can be opened, as the import will open it.
    int tooLong = 0;
    // Folders near the limit are walked, but their 204-character file is listed only while the
    // whole file path stays under PathLimit. tooLong being positive proves that case was reached.
    for (const QString& entry : found.mid(1)) {
        const bool fits = base::EncodedPathLength(entry + fileName) < PathLimit;
        tooLong += fits ? 0 : 1;
        EXPECT_EQ(ListFolderFiles(fileSystem, entry, QStringLiteral("*.csv")),
                  fits ? QStringList{fileName} : QStringList{})
            << entry.size();
    }
    EXPECT_GT(tooLong, 0);
}

// A, A1 and X pass through several merge levels, yet each folder object is fetched exactly once.
TEST_F(FolderWalk, EachFolderIsLookedAtOnceHoweverDeep) {
    exampleTree();
    walk();
    for (const char* relative : {"", "A", "A/A1", "A/A1/X"}) {
        EXPECT_EQ(fileSystem.calls(Op::GetFolder, tree.path(relative)), 1) << relative;
    }
}

/// A chain of folders root/d/d/d/... of a given depth, in memory, so that a very deep walk stays quick.
class ChainFileSystem final : public platform::FileSystemObject {
public:
    // An in-memory chain /r/, /r/d/, /r/d/d/ and so on, depth levels deep, so a thousand-level
    // walk involves no disk.
    explicit ChainFileSystem(int depth) : m_depth(depth) {}

    platform::Folder getFolder(const QString& path) override {
        platform::Folder folder;
        folder.path = path;
        folder.attributes = attributes(path);
        // The level is used as the inode, so each depth gets its own number.
        folder.inode = static_cast<std::uint64_t>(levelOf(path));
        return folder;
    }
    QStringList subFolders(const platform::Folder& folder) override {
        // Every level below m_depth has one child named "d"; the deepest level has none.
        return levelOf(folder.path) < m_depth ? QStringList{QStringLiteral("d")} : QStringList{};
    }
    int attributes(const QString& path) override {
        // Paths outside the chain fail with PathNotFound, and every path in it reports Directory.
        if (levelOf(path) < 0) {
            throw base::Failure(PathNotFound, QStringLiteral("Path not found"));
        }
        return platform::Attribute::Directory;
    }
    QStringList fileNames(const QString&) override { return {}; }
    // File streams are refused because a folder walk opens no files.
    std::unique_ptr<platform::TextStream> openAsTextStream(const QString&, platform::TextFormat) override {
        throw base::Failure(PathFileAccess, QStringLiteral("no streams"));
    }
    std::unique_ptr<platform::TextStream> openTextFile(const QString&, platform::IoMode,
                                                       platform::TextFormat) override {
        throw base::Failure(PathFileAccess, QStringLiteral("no streams"));
    }
    void deleteFile(const QString&, bool) override {}

private:
    /// How many "d/" follow the root "/r/", or -1 when the path is not in the chain.
    int levelOf(const QString& path) const {
        if (!path.startsWith(QStringLiteral("/r/"))) {
            return -1;
        }
        const qsizetype rest = path.size() - 3;
        return rest % 2 == 0 ? static_cast<int>(rest / 2) : -1;
    }
    int m_depth;
};

// The walk runs on a thread with a 64 KiB stack. It must finish and list the seed plus one entry
// per level, the last holding a thousand "d/" pieces.
TEST(FolderWalkDepth, DeepTreeWalksOnASmallStack) {
    constexpr int depth = 1000;
    ChainFileSystem fileSystem(depth);
    testing::FakeDialogs dialogs;
    platform::ErrorBoxReporter errorBox(dialogs);
    testing::FakeShell shell;
    QStringList folders{QStringLiteral("/r/")};
    // A call per level would need far more than this for a thousand levels.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        GetSubDirectories2016(folders, true, WalkContext{fileSystem, shell, errorBox});
    }));
    // The stack size only takes effect if it is set before start().
    thread->setStackSize(64 * 1024);
    thread->start();
    ASSERT_TRUE(thread->wait());
    ASSERT_EQ(folders.size(), depth + 1);
    EXPECT_EQ(folders.last(), QStringLiteral("/r/") + QStringLiteral("d/").repeated(depth));
}

}  // namespace
}  // namespace quillbrook::scan
