/*
 * Tests the add-folder command PushButton4_Click against the fakes in testing::ScanPorts: scripted
 * dialogs and settings, a temporary file tree, a scriptable file system, the window with its list
 * and pointer, and a shell that runs a callback on each yield. The command asks for an extension,
 * starting from the saved one or csv, saves the answer as typed, asks for a folder preselecting
 * the last one, saves it, then walks the folder under the hourglass and appends matching files to
 * the window's list. An empty answer to either dialog ends it. A failed file listing, attribute
 * query or settings write shows an error box and the command goes on, while an unreadable chosen
 * folder adds nothing without one.
 */
#include "scan/addfoldercommand.h"

#include "scan/folderbrowser.h"
#include "scanports.h"

#include "base/nativepath.h"
#include "platform/apptitle.h"
#include "platform/errorbox.h"

#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillbrook::scan {
namespace {

using platform::MousePointer::Default;
using platform::MousePointer::Hourglass;
using testing::ScriptedFileSystem;
using Op = ScriptedFileSystem::Op;

class AddFolderCommand : public ::testing::Test, protected testing::ScanPorts {
protected:
    /// Answers the extension prompt and the folder browser, then runs the command.
    void run(const QString& extension, const QString& folder) {
        dialogs.inputAnswers.push_back(extension);
        dialogs.folderAnswers.push_back(folder);
        // Answers are queued, so one left unused by a run is taken by the next; an empty QString
        // acts as cancelling that dialog.
        PushButton4_Click(ports);
    }
    QString setting(const char* key) const { return settings.value(key); }
    QString boxLine(size_t box) const {
        const QString& text = dialogs.boxes.at(box).text;
        const qsizetype at = text.indexOf(QStringLiteral("at line "));
        return text.mid(at + 8, text.indexOf(QLatin1Char('\r'), at) - at - 8);
    }
};

TEST_F(AddFolderCommand, PromptTextIsExact) {
    EXPECT_EQ(ExtensionPromptText(),
              QStringLiteral("Enter file extension to load:\r\r(* for all files, txt for all "
                             "txt files, doc for all doc files, etc.)"));
}

TEST_F(AddFolderCommand, AsksWithSavedValuesAndRemembersBothAnswers) {
    platform::SetApplicationTitle(QStringLiteral("Quillbrook"));
    tree.files({"a.txt"});
    settings.set(platform::SettingKey::Extension, QStringLiteral("txt"));
    settings.set(platform::SettingKey::LastFolder, QStringLiteral("/earlier"));
    // The answer " Txt " is saved with its spaces and capitals, and the chosen folder replaces
    // /earlier.
    run(QStringLiteral(" Txt "), tree.root());
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].prompt, ExtensionPromptText());
    EXPECT_EQ(dialogs.prompts[0].title, QStringLiteral("Quillbrook"));
    EXPECT_EQ(dialogs.prompts[0].initialText, QStringLiteral("txt"));
    EXPECT_EQ(dialogs.folderPrompts, std::vector<QString>{QStringLiteral("Please select folder:")});
    EXPECT_EQ(dialogs.folderInitials, std::vector<QString>{QStringLiteral("/earlier")});
    EXPECT_EQ(setting(platform::SettingKey::Extension), QStringLiteral(" Txt "));
    EXPECT_EQ(setting(platform::SettingKey::LastFolder), tree.root());

    // The next run starts from what this one saved.
    run(QString(), QString());
    EXPECT_EQ(dialogs.prompts[1].initialText, QStringLiteral(" Txt "));
}

TEST_F(AddFolderCommand, DefaultsAreCsvAndNoFolder) {
    // This run cancels the prompt and leaves its empty folder answer queued.
    run(QString(), QString());
    EXPECT_EQ(dialogs.prompts.at(0).initialText, QStringLiteral("csv"));
    dialogs.inputAnswers.push_back(QStringLiteral("csv"));
    // This click answers csv and then takes that leftover empty folder answer, so the browser
    // opens with an empty preselection, no folder having been saved.
    PushButton4_Click(ports);
    EXPECT_EQ(dialogs.folderInitials, std::vector<QString>{QString()});
}

TEST_F(AddFolderCommand, CancelledPromptEndsAtOnceWithoutWriting) {
    // The empty extension ends the command before any setting is written, the browser is shown or
    // the pointer changes.
    run(QString(), tree.root());
    EXPECT_TRUE(settings.writes.empty());
    EXPECT_TRUE(dialogs.folderPrompts.empty());
    EXPECT_TRUE(window.pointerHistory.empty());
    EXPECT_TRUE(added().isEmpty());
}

TEST_F(AddFolderCommand, CancelledBrowserKeepsTheExtensionAndTheLastFolder) {
    tree.files({"a.csv"});
    settings.set(platform::SettingKey::LastFolder, QStringLiteral("/earlier"));
    run(QStringLiteral("csv"), QString());
    // Only the extension is written; cancelling the browser leaves LastFolder and the browser's
    // preselection as they were.
    EXPECT_EQ(settings.writes, (std::vector<std::pair<QString, QString>>{{"Extension", "csv"}}));
    EXPECT_EQ(setting(platform::SettingKey::LastFolder), QStringLiteral("/earlier"));
    EXPECT_EQ(BrowserPreselection(), QStringLiteral("/earlier"));
    EXPECT_TRUE(window.pointerHistory.empty());
    EXPECT_TRUE(added().isEmpty());
}

TEST_F(AddFolderCommand, AddsFolderByFolderInWalkOrderUnderTheHourglass) {
    // The expected order goes level by level: the root's files, then A's and B's, then one level
    // down, with A before B although B is declared first. skip.txt does not match csv.
    tree.folders({"B/B1", "A/A1"});
    tree.files({"z.csv", "A/a.csv", "A/A1/deep.csv", "B/b.csv", "B/B1/deeper.csv", "B/skip.txt"});
    window.list.add(QStringLiteral("earlier"));
    // Every yield during the walk must see the hourglass; the history shows it set once and put
    // back to Default at the end.
    shell.onYield = [this] { EXPECT_EQ(window.pointer, Hourglass); };
    run(QStringLiteral("csv"), tree.root());
    // Entries already in the list stay first, and new paths are appended after them.
    EXPECT_EQ(added(), QStringList{"earlier"} +
                           paths({"z.csv", "A/a.csv", "B/b.csv", "A/A1/deep.csv", "B/B1/deeper.csv"}));
    EXPECT_EQ(window.pointerHistory, (std::vector<int>{Hourglass, Default}));
    EXPECT_TRUE(dialogs.boxes.empty());

    // A second run adds every file again.
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added().count(tree.path("A/a.csv")), 2);
}

TEST_F(AddFolderCommand, ReadsEachFolderOnceAndStillOpensEveryFile) {
    tree.folders({"A"});
    tree.files({"a.csv", "A/kept.csv", "A/gone.csv"});
    // The fourth yield merges A, after A was read and before any folder is listed.
    shell.onYield = [this] {
        if (shell.yields == 4) {
            QFile::remove(tree.path("A/gone.csv"));
        }
    };
    run(QStringLiteral("csv"), tree.root());
    // gone.csv is deleted after A's entries were read and does not appear; the counts below show
    // each folder's subfolders read once and the file-name listing never called.
    EXPECT_EQ(added(), paths({"a.csv", "A/kept.csv"}));
    for (const char* folder : {"", "A"}) {
        EXPECT_EQ(fileSystem.calls(Op::SubFolders, tree.path(folder)), 1) << folder;
        EXPECT_EQ(fileSystem.calls(Op::FileNames, tree.path(folder)), 0) << folder;
    }
}

struct ExtensionCase {
    const char* name;
    const char* answer;
    QStringList added;
};

class AddFolderExtension : public AddFolderCommand, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(AddFolderExtension, AnswerIsUsedAndSavedAsTyped) {
    tree.folders({"sub"});
    tree.files({"a.csv", "b.CSV", "c.txt", "d.csv.bak", "e..csv", "f.x.csv", "README", "sub/g.csv"});
    // Every file, sub/g.csv included, lies under the walk, so each row shows exactly which names
    // its answer matches.
    run(QString::fromLatin1(GetParam().answer), tree.root());
    EXPECT_EQ(added(), paths(GetParam().added));
    EXPECT_EQ(setting(platform::SettingKey::Extension), QString::fromLatin1(GetParam().answer));
}

// Matching ignores case, and a plain answer keeps names ending in a dot followed by it, so
// d.csv.bak is left out. A star in the answer matches any run of characters, even an empty one:
// ".csv" keeps only e..csv, which ends in "." then ".csv", and "*.csv" adds f.x.csv. A lone "*"
// keeps every name, README without any dot included.
INSTANTIATE_TEST_SUITE_P(
    Answers, AddFolderExtension,
    ::testing::Values(ExtensionCase{"Lower", "csv", {"a.csv", "b.CSV", "e..csv", "f.x.csv", "sub/g.csv"}},
                      ExtensionCase{"Upper", "CSV", {"a.csv", "b.CSV", "e..csv", "f.x.csv", "sub/g.csv"}},
                      ExtensionCase{"Star",
                                    "*",
                                    {"a.csv", "b.CSV", "c.txt", "d.csv.bak", "e..csv", "f.x.csv", "README",
                                     "sub/g.csv"}},
                      ExtensionCase{"LeadingDot", ".csv", {"e..csv"}},
                      ExtensionCase{"LeadingStarDot", "*.csv", {"e..csv", "f.x.csv"}}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

TEST_F(AddFolderCommand, TildeNamesWritableHiddenFilesAndSpecialFilesAreLeftOut) {
    // Names starting with ~$, hidden files that are writable, a FIFO, a socket and a link to a
    // missing file are dropped; hidden files given the read-only or system flags below stay.
    tree.files({"~$draft.csv", ".writable.csv", ".readonly.csv", ".system.csv", "kept.csv"});
    tree.fifo("pipe.csv");
    tree.socket("socket.csv");
    tree.link("broken.csv", tree.path("gone.csv"));
    // Root may write anything, so the read-only and system flags are scripted.
    fileSystem.setAttributes(tree.path(".readonly.csv"), 35);
    fileSystem.setAttributes(tree.path(".system.csv"), 38);
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added(), paths({".readonly.csv", ".system.csv", "kept.csv"}));
}

// Read-only comes from the mode bits, so this holds for every user, root included.
TEST_F(AddFolderCommand, RealReadOnlyHiddenFileIsAdded) {
    tree.files({".readonly.csv", ".writable.csv"});
    tree.permissions(".readonly.csv", 0444);
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added(), paths({".readonly.csv"}));
}

TEST_F(AddFolderCommand, FolderAndFileNamesThatAreNotUtf8AreAdded) {
    // The folder and file names are raw bytes that are not valid UTF-8, created through system
    // calls so no Qt conversion touches them; the expected paths decode the same bytes with
    // base::DecodePath.
    const QByteArray folder = base::EncodePath(tree.root()) + "/d\xE9j\xE0";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((folder + "/\xFF").constData(), 0755), 0);
    for (const QByteArray& file : {folder + "/caf\xE9.csv", folder + "/\xFF/x.csv"}) {
        const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ::close(fd);
    }
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added(), QStringList({base::DecodePath(folder + "/caf\xE9.csv"),
                                    base::DecodePath(folder + "/\xFF/x.csv")}));
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(AddFolderCommand, UnreadableChosenFolderAddsNothingSilently) {
    tree.folders({"sub"});
    tree.files({"a.csv", "sub/b.csv"});
    // Reading the root's subfolders fails, so nothing under it is reached and no box is shown, yet
    // the pointer is still put back.
    fileSystem.failOn(Op::SubFolders, tree.root(), base::FailureNumber::PermissionDenied);
    run(QStringLiteral("csv"), tree.root());
    EXPECT_TRUE(added().isEmpty());
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_EQ(window.pointerHistory, (std::vector<int>{Hourglass, Default}));
}

TEST_F(AddFolderCommand, FolderWithTrailingSeparatorGivesSingleSeparators) {
    tree.folders({"sub"});
    tree.files({"sub/a.csv"});
    // A folder ending in a separator must not give doubled separators in the added paths.
    run(QStringLiteral("csv"), tree.root() + QLatin1Char('/'));
    EXPECT_EQ(added(), paths({"sub/a.csv"}));
}

TEST_F(AddFolderCommand, FailingListingContributesNothingAndTheRestGoesOn) {
    tree.folders({"A", "B"});
    tree.files({"A/a.csv", "B/b.csv"});
    // Only A's file listing fails; its box names A through the scripted message, and B is still
    // walked.
    fileSystem.failOn(Op::FileNames, tree.path("A"), base::FailureNumber::PathFileAccess);
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added(), paths({"B/b.csv"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text,
              platform::ErrorBoxText(QStringLiteral("Scripted failure 75 on ") + tree.path("A"),
                                     platform::HandlerLocation::PushButton4_Click(), 120));
}

TEST_F(AddFolderCommand, FailingAttributeQuerySkipsTheName) {
    tree.files({"a.csv", "b.csv"});
    // Only a.csv's attribute query fails, so it alone is skipped, with one box, and b.csv is still
    // added.
    fileSystem.failOn(Op::Attributes, tree.path("a.csv"), base::FailureNumber::PathNotFound);
    run(QStringLiteral("csv"), tree.root());
    EXPECT_EQ(added(), paths({"b.csv"}));
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(boxLine(0), QStringLiteral("128"));
}

TEST_F(AddFolderCommand, RefusedSettingsAreReportedAndTheCommandGoesOn) {
    tree.files({"a.csv"});
    // Both settings writes, the extension and then the folder, fail and each shows its own box,
    // yet the walk still runs and adds a.csv.
    settings.failWrites = true;
    run(QStringLiteral("csv"), tree.root());
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    EXPECT_EQ(boxLine(0), QStringLiteral("104"));
    EXPECT_EQ(boxLine(1), QStringLiteral("334"));
    EXPECT_TRUE(dialogs.boxes[0].text.contains(platform::HandlerLocation::PushButton4_Click()));
    EXPECT_EQ(added(), paths({"a.csv"}));
}

TEST(FolderBrowser, PassesPromptAndPreselectionAndCancelGivesEmpty) {
    testing::FakeDialogs dialogs;
    dialogs.folderAnswers.push_back(QStringLiteral("/chosen"));
    // PickFolder returns the queued answer and records the prompt and preselection it passed to
    // the dialog.
    EXPECT_EQ(PickFolder(dialogs, QStringLiteral("Pick:"), QStringLiteral("/last")),
              QStringLiteral("/chosen"));
    EXPECT_EQ(dialogs.folderPrompts.back(), QStringLiteral("Pick:"));
    EXPECT_EQ(dialogs.folderInitials.back(), QStringLiteral("/last"));
    // No answer is queued for this call, so it returns empty, yet BrowserPreselection still
    // reports the /other passed to it.
    EXPECT_EQ(PickFolder(dialogs, QStringLiteral("Pick:"), QStringLiteral("/other")), QString());
    EXPECT_EQ(BrowserPreselection(), QStringLiteral("/other"));
}

}  // namespace
}  // namespace quillbrook::scan
