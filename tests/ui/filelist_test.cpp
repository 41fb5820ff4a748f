/*
 * Tests the file list of the shown main form through real mouse and key events sent with QTest. It
 * covers adding, removing by double-click or Delete, moving entries with Alt and the arrows,
 * widening the column with Ctrl and plus, clearing, drag and drop, and the two option buttons that
 * write settings. The ShownForm base supplies the form, the list, fill, entries and rowCentre;
 * FileListCommands adds a row click and five sample paths. Removal is refused while the pointer is
 * the hourglass or nothing is selected, and the form forgets a picked entry once it leaves the
 * list.
 */
#include "base/nativepath.h"
#include "platform/errorbox.h"
#include "platform/settings.h"
#include "shownform.h"
#include "support/testports.h"
#include "ui/form1.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace quillbrook::ui {
namespace {

using platform::MousePointer::Hourglass;

/// A shown window with the list's column and the given entries.
class FileListCommands : public testing::ShownForm {
protected:
    // Clicks the centre of the row at a 1-based position, which also selects it.
    void clickRow(int position) {
        QTest::mouseClick(list().viewport(), Qt::LeftButton, {}, rowCentre(position));
    }

    const QStringList five{QStringLiteral("/d/a.csv"), QStringLiteral("/d/b.csv"), QStringLiteral("/d/c.csv"),
                           QStringLiteral("/d/d.csv"), QStringLiteral("/d/e.csv")};
};

TEST_F(FileListCommands, AddKeepsOrderDuplicatesAndExactTexts) {
    // Entries are stored as given, with backslashes and spaces kept and duplicates allowed, and
    // isInList compares case-sensitively.
    fill({QStringLiteral("/d/a.csv"), QStringLiteral("relative\\odd name.txt"), QStringLiteral("/d/a.csv")});
    EXPECT_EQ(entries(), QStringList({QStringLiteral("/d/a.csv"), QStringLiteral("relative\\odd name.txt"),
                                      QStringLiteral("/d/a.csv")}));
    EXPECT_TRUE(list().isInList(QStringLiteral("/d/a.csv")));
    EXPECT_FALSE(list().isInList(QStringLiteral("/D/A.csv")));
    // 0 means no selection after fill. Both item(4), past the three entries, and remove(0) throw
    // base::Failure, consistent with positions counted from 1.
    EXPECT_EQ(list().selectedPosition(), 0);
    EXPECT_THROW(list().item(4), base::Failure);
    EXPECT_THROW(list().remove(0), base::Failure);
}

// A name that is not UTF-8 keeps its bytes in the entry and shows them as U+FFFD.
TEST_F(FileListCommands, EntryThatIsNotUtf8KeepsItsBytesAndShowsReadably) {
    const QString entry = base::DecodePath("/d/caf\xE9.csv");
    fill({entry});
    EXPECT_EQ(entries(), QStringList({entry}));
    EXPECT_EQ(list().model().index(0, 0).data().toString(), QStringLiteral(u"/d/caf\uFFFD.csv"));
}

TEST_F(FileListCommands, DoubleClickRemovesTheSelectedEntryAndTheRestKeepTheirOrder) {
    fill(five);
    // rowCentre(2) is the second row, five[1], which is the entry removed.
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, rowCentre(2));
    EXPECT_EQ(entries(), QStringList({five[0], five[2], five[3], five[4]}));
}

TEST_F(FileListCommands, DeleteWithAnyShiftStateRemovesAndBackspaceDoesNot) {
    fill(five);
    for (Qt::KeyboardModifiers shift : {Qt::KeyboardModifiers(), Qt::KeyboardModifiers(Qt::ShiftModifier),
                                        Qt::KeyboardModifiers(Qt::ControlModifier)}) {
        // Each pass clicks the first row. Backspace leaves it, then Delete removes it under every
        // modifier, so three passes remove a, b and c and leave d and e.
        clickRow(1);
        QTest::keyClick(list().viewport(), Qt::Key_Backspace);
        QTest::keyClick(list().viewport(), Qt::Key_Delete, shift);
    }
    EXPECT_EQ(entries(), QStringList({five[3], five[4]}));
}

TEST_F(FileListCommands, AltArrowsMoveTheSelectedEntryOneRowAndTheSelectionFollows) {
    const struct {
        const char* name;
        int selected;  // 0: nothing selected
        Qt::Key key;
        QList<int> order;  // positions of five, 1-based, after the key
        int selectedAfter;
    } cases[] = {
        {"down from the middle", 2, Qt::Key_Down, {1, 3, 2, 4, 5}, 3},
        {"up from the middle", 4, Qt::Key_Up, {1, 2, 4, 3, 5}, 3},
        {"up from the top", 1, Qt::Key_Up, {1, 2, 3, 4, 5}, 1},
        {"down from the bottom", 5, Qt::Key_Down, {1, 2, 3, 4, 5}, 5},
        {"nothing selected", 0, Qt::Key_Down, {1, 2, 3, 4, 5}, 0},
    };
    for (const auto& scenario : cases) {
        list().clear();
        fill(five);
        if (scenario.selected != 0) {
            list().selectPosition(scenario.selected);
        }
        // For "down from the middle", b at 2 swaps with c, giving the order 1 3 2 4 5 with the
        // selection now at 3. At the top or bottom, or with nothing selected, the key changes
        // nothing.
        QTest::keyClick(list().viewport(), scenario.key, Qt::AltModifier);
        QStringList expected;
        for (int position : scenario.order) {
            expected << five[position - 1];
        }
        EXPECT_EQ(entries(), expected) << scenario.name;
        EXPECT_EQ(list().selectedPosition(), scenario.selectedAfter) << scenario.name;
    }
    // Without Alt the arrows move the selection only.
    list().selectPosition(2);
    QTest::keyClick(list().viewport(), Qt::Key_Down);
    EXPECT_EQ(entries(), five);
    EXPECT_EQ(list().selectedPosition(), 3);
}

TEST_F(FileListCommands, CtrlPlusWidensTheColumnToTheLongestPathAndRightScrollsToIt) {
    const QString longPath =
        QStringLiteral("/data/") + QString(300, QLatin1Char('x')) + QStringLiteral(".csv");
    fill({five[0], longPath});
    // Sets the column to its designed width, read back in pixels as designed, so the later
    // Ctrl+plus result can be compared with it.
    form.setColumnHeaderWidthTwips(0, 7000);
    const int designed = list().header()->sectionSize(0);
    list().selectPosition(2);
    // Shift is added here and Keypad below, showing that neither stops Ctrl+plus from widening the
    // column.
    QTest::keyClick(list().viewport(), Qt::Key_Plus, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_GE(list().header()->sectionSize(0), list().fontMetrics().horizontalAdvance(longPath));
    // Processing events lets the view update its scroll range after the resize before the maximum
    // is read.
    QApplication::processEvents();
    ASSERT_GT(list().horizontalScrollBar()->maximum(), 0);
    QTest::keyClick(list().viewport(), Qt::Key_Right);
    EXPECT_GT(list().horizontalScrollBar()->value(), 0);

    // Only wider: short paths keep the designed width.
    list().clear();
    fill({five[0]});
    form.setColumnHeaderWidthTwips(0, 7000);
    // The only entry fits within the designed width, so the key must leave the section size
    // unchanged.
    QTest::keyClick(list().viewport(), Qt::Key_Plus, Qt::ControlModifier | Qt::KeypadModifier);
    EXPECT_EQ(list().header()->sectionSize(0), designed);
}

// One RemovalGuards row: busy shows the hourglass pointer, and select clicks the third row first.
struct Guard {
    const char* name;
    bool busy;
    bool select;
};

class RemovalGuards : public FileListCommands, public ::testing::WithParamInterface<Guard> {};

TEST_P(RemovalGuards, LeaveTheListUnchanged) {
    fill(five);
    if (GetParam().select) {
        clickRow(3);
    }
    if (GetParam().busy) {
        form.setMousePointer(Hourglass);
    }
    // The handlers are called directly rather than through events, so the guards inside the
    // handlers are what keep the list unchanged.
    form.ListView1_DblClick();
    form.ListView1_KeyDown(Qt::Key_Delete);
    EXPECT_EQ(entries(), five);
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(Removal, RemovalGuards,
                         ::testing::Values(Guard{"Busy", true, true}, Guard{"NoSelection", false, false}),
                         [](const ::testing::TestParamInfo<Guard>& info) { return info.param.name; });

TEST_F(FileListCommands, RemovalInAnEmptyListDoesNothing) {
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::keyClick(list().viewport(), Qt::Key_Delete);
    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(FileListCommands, ClearListIsRefusedWhileBusyAndEmptiesTheListOtherwise) {
    fill(five);
    form.setMousePointer(Hourglass);
    QTest::mouseClick(form.pushButton6(), Qt::LeftButton);
    EXPECT_EQ(entries(), five);
    form.setMousePointer(platform::MousePointer::Default);
    QTest::mouseClick(form.pushButton6(), Qt::LeftButton);
    EXPECT_EQ(list().count(), 0);
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

TEST_F(FileListCommands, PickedEntryIsForgottenWhenItLeavesTheList) {
    fill(five);
    clickRow(4);
    // Clicking a row records it as the picked entry by position; 0 means none.
    EXPECT_EQ(form.listPointer().dragItemPosition(), 4);
    // Removing an earlier entry moves the picked one up with the rest.
    list().remove(1);
    EXPECT_EQ(form.listPointer().dragItemPosition(), 3);
    // Double-clicking row 3 removes the picked entry itself, so its position drops to 0; clearing
    // the list with the button does the same.
    QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, rowCentre(3));
    EXPECT_EQ(form.listPointer().dragItemPosition(), 0);

    clickRow(2);
    EXPECT_EQ(form.listPointer().dragItemPosition(), 2);
    QTest::mouseClick(form.pushButton6(), Qt::LeftButton);
    EXPECT_EQ(form.listPointer().dragItemPosition(), 0);
}

TEST_F(FileListCommands, ChoosingAnOptionSavesBothKeysOption1First) {
    QTest::mouseClick(form.option2(), Qt::LeftButton, {}, QPoint(5, form.option2()->height() / 2));
    QTest::mouseClick(form.option1(), Qt::LeftButton, {}, QPoint(5, form.option1()->height() / 2));
    // Each click writes both keys, Option1 first. Choosing Option2 writes Option1 False then
    // Option2 True, and choosing Option1 writes the opposite values in the same key order.
    const std::vector<std::pair<QString, QString>> expected{
        {QStringLiteral("Option1"), QStringLiteral("False")},
        {QStringLiteral("Option2"), QStringLiteral("True")},
        {QStringLiteral("Option1"), QStringLiteral("True")},
        {QStringLiteral("Option2"), QStringLiteral("False")}};
    EXPECT_EQ(test.settings.writes, expected);
}

TEST_F(FileListCommands, RefusedOptionWriteIsReportedNamingTheHandler) {
    test.settings.failWrites = true;
    // With writes failing, the button still ends checked, and the refusal becomes one error box
    // naming Option2_Click as an untrapped handler.
    QTest::mouseClick(form.option2(), Qt::LeftButton, {}, QPoint(5, form.option2()->height() / 2));
    EXPECT_TRUE(form.option2()->isChecked());
    ASSERT_EQ(test.dialogs.boxes.size(), 1u);
    EXPECT_EQ(
        test.dialogs.boxes[0].text,
        platform::ErrorBoxText(QStringLiteral("Read-only file system"),
                               platform::HandlerLocation::Untrapped(QStringLiteral("Option2_Click")), 0));
}

TEST_F(FileListCommands, DroppedFilesAreAppendedInTheSourcesOrder) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The names are given with b before a, so keeping the source's order can be told apart from
    // sorting; each file is created first so the drop lists files that exist.
    const QStringList dropped{folder.filePath(QStringLiteral("b.csv")),
                              folder.filePath(QStringLiteral("a.csv"))};
    QList<QUrl> urls;
    for (const QString& path : dropped) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        urls << QUrl::fromLocalFile(path);
    }
    fill({QStringLiteral("/kept.csv")});
    QMimeData data;
    data.setUrls(urls);
    const QPoint point = list().viewport()->rect().center();
    QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &drop);
    EXPECT_EQ(entries(), QStringList{QStringLiteral("/kept.csv")} + dropped);
    EXPECT_TRUE(test.dialogs.boxes.empty());
}

// Plain text, even text that looks like a path, carries no URL list, so the drag is not accepted.
TEST_F(FileListCommands, DataWithoutAFileListIsNotTaken) {
    QMimeData data;
    data.setText(QStringLiteral("/not/a/uri/list.csv"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list().viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

}  // namespace
}  // namespace quillbrook::ui
