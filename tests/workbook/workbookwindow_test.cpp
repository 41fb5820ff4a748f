/*
 * Drives the workbook window through its automation instance, with FakeServices standing in for
 * every dialog. The fixture creates an instance whose workbook has a two-row first sheet and an
 * empty "Second" sheet, then shows its single window. Tests set FakeServices' queued answers
 * before acting and inspect what it recorded afterwards. They cover the title, tabs, cell data and
 * alignment, the frozen header row, keyboard shortcuts, close-and-save flows, rename and delete
 * rules, handing a copy to a spreadsheet application, and how long the instance lives.
 */
#include "workbook/workbookwindow.h"

#include "workbook/celltyping.h"
#include "workbook/sheetmodel.h"
#include "workbook/windowservices.h"
#include "workbook/workbookautomation.h"

#include "base/failure.h"
#include "support/testfiles.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QTabBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <deque>

namespace quillbrook::workbook {
namespace {

/// Answers the window's dialogs from queues and records what was asked.
class FakeServices final : public WindowServices {
public:
    // Records text and title joined by " | " so one comparison checks both. An empty queue answers
    // Cancel.
    SaveChoice askToSave(QWidget*, const QString& text, const QString& title) override {
        saveQuestions.push_back(text + QStringLiteral(" | ") + title);
        return pop(saveAnswers, SaveChoice::Cancel);
    }
    // An empty name is what the window receives when the save dialog is cancelled.
    QString saveFileName(QWidget*, const QString&) override { return pop(fileNames, QString()); }
    // An empty name stands for a cancelled rename.
    QString askSheetName(QWidget*, const QString&) override { return pop(sheetNames, QString()); }
    // An empty queue declines.
    bool confirm(QWidget*, const QString& text, const QString&) override {
        confirmations.push_back(text);
        return pop(confirmAnswers, false);
    }
    void showError(QWidget*, const QString& text, const QString&) override { errors.push_back(text); }
    // Opens nothing, records the URL and reports success.
    bool openUrl(const QUrl& url) override {
        openedUrls.push_back(url);
        return true;
    }
    // Records the file name and returns a callback that reads cancelSaves on every call. It
    // captures this, so it must not outlive the FakeServices object.
    platform::SaveProgress saveProgress(QWidget*, const QString& fileName) override {
        progressShownFor.push_back(fileName);
        return [this](qint64, qint64) { return !cancelSaves; };
    }

    // Answer queues are consumed from the front, one answer per dialog shown.
    std::deque<SaveChoice> saveAnswers;
    std::deque<QString> fileNames;
    std::deque<QString> sheetNames;
    std::deque<bool> confirmAnswers;
    std::vector<QString> saveQuestions;
    std::vector<QString> confirmations;
    std::vector<QString> errors;
    std::vector<QUrl> openedUrls;
    std::vector<QString> progressShownFor;
    bool cancelSaves = false;

private:
    // Removes and returns the front answer, or the fallback once the queue is empty.
    template <typename T>
    static T pop(std::deque<T>& queue, T fallback) {
        if (queue.empty()) {
            return fallback;
        }
        T value = queue.front();
        queue.pop_front();
        return value;
    }
};

// Builds a store typed by ClassifyField; an empty row vector still ends a row.
std::shared_ptr<const CellStore> typedStore(const std::vector<std::vector<std::string>>& rows) {
    CellStoreBuilder builder;
    for (const auto& row : rows) {
        for (const auto& text : row) {
            builder.addCell(text, ClassifyField(text));
        }
        builder.endRow();
    }
    return builder.finish();
}

// Delivers pending deleteLater deletions now, since no event loop runs between test steps, so
// closed windows are destroyed before the next check.
void processDeletions() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class WorkbookWindowTest : public ::testing::Test {
protected:
    // Sheet1 gets two rows of three cells. addSheet makes the new sheet current, so
    // setActiveSheetName names it "Second", and the active sheet is then set back to the first.
    void SetUp() override {
        instance = excel.create();
        instance->addWorkbook();
        application().activeWorkbook()->setSheetCells(
            0, typedStore({{"name", "1.50", "2024-01-31"}, {"tab\there", "quote\"d", "x"}}));
        instance->addSheet();
        instance->setActiveSheetName(QStringLiteral("Second"));
        application().activeWorkbook()->setActiveSheetIndex(0);
        instance->setVisible(true);
        ASSERT_EQ(application().windows().size(), 1);
        window = dynamic_cast<WorkbookWindow*>(application().windows().front());
    }
    // Quits only if the test still holds the instance, then deletes windows so none survives into
    // the next test.
    void TearDown() override {
        if (instance) {
            instance->quit();
        }
        processDeletions();
    }

    // A reference dynamic_cast throws std::bad_cast if the instance is not a WorkbookApplication.
    WorkbookApplication& application() { return dynamic_cast<WorkbookApplication&>(*instance); }

    // Declared before excel so that it is constructed first; test and window share the same queues
    // through it.
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
    WorkbookAutomation excel{WorkbookWindows(services)};
    std::shared_ptr<platform::ExcelApplication> instance;
    WorkbookWindow* window = nullptr;
};

TEST_F(WorkbookWindowTest, ShowsTitleTabsCellsAndSize) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Book1"));
    ASSERT_EQ(window->sheetTabs()->count(), 2);
    EXPECT_EQ(window->sheetTabs()->tabText(0), QStringLiteral("Sheet1"));
    EXPECT_EQ(window->sheetTabs()->tabText(1), QStringLiteral("Second"));
    EXPECT_EQ(window->sheetTabs()->currentIndex(), 0);

    const SheetModel* model = window->model();
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("1.50"));
    // Number and date cells are right-aligned, text left-aligned.
    EXPECT_EQ(model->index(0, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->index(0, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(model->index(0, 0).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignLeft | Qt::AlignVCenter));
    // Section 27 is zero-based, so A to Z cover 0 to 25, AA is 26 and AB is 27.
    EXPECT_EQ(model->headerData(27, Qt::Horizontal).toString(), QStringLiteral("AB"));
    EXPECT_EQ(model->headerData(0, Qt::Vertical).toString(), QStringLiteral("1"));
    // Counts rows and the widest row's cells.
    EXPECT_EQ(window->statusText(), QStringLiteral("2 rows, 3 columns"));
    EXPECT_EQ(window->grid()->accessibleName(), QStringLiteral("Sheet1"));
}

TEST_F(WorkbookWindowTest, TableKeepsItsHeaderRowInSightWhileTheRowsScroll) {
    EXPECT_FALSE(window->frozenHeaderRow()->isVisible());
    instance->makeActiveSheetATable();
    QTableView* frozen = window->frozenHeaderRow();
    ASSERT_TRUE(frozen->isVisible());
    QTableView* grid = window->grid();
    // Scrolls the grid down by one row.
    grid->verticalScrollBar()->setValue(1);
    QApplication::processEvents();
    // Over the grid's top: its column letters and row 1, whatever row the grid has scrolled to.
    EXPECT_EQ(frozen->geometry().top(), grid->frameWidth());
    // Tall enough for the column header plus exactly one row.
    EXPECT_EQ(frozen->height(), grid->horizontalHeader()->height() + grid->rowHeight(0));
    // At viewport height 1 the scrolled grid shows row 1 while the frozen view still shows row 0
    // with "name".
    EXPECT_EQ(grid->rowAt(1), 1);
    EXPECT_EQ(frozen->rowAt(1), 0);
    EXPECT_EQ(frozen->indexAt(QPoint(grid->columnViewportPosition(0) + 1, 1)).data().toString(),
              QStringLiteral("name"));
}

TEST_F(WorkbookWindowTest, FollowsChangesMadeThroughTheInstance) {
    instance->addSheet();
    instance->setActiveSheetName(QStringLiteral("Third"));
    // The new sheet goes in after the active first sheet, at index 1, and becomes current; being
    // empty, it reports 0 rows and 0 columns.
    EXPECT_EQ(window->sheetTabs()->count(), 3);
    EXPECT_EQ(window->sheetTabs()->tabText(1), QStringLiteral("Third"));
    EXPECT_EQ(window->sheetTabs()->currentIndex(), 1);
    EXPECT_EQ(window->statusText(), QStringLiteral("0 rows, 0 columns"));

    // Picking a tab in the window changes the workbook's active sheet too.
    window->sheetTabs()->setCurrentIndex(0);
    EXPECT_EQ(application().activeWorkbook()->activeSheetIndex(), 0);
    EXPECT_EQ(window->model()->index(1, 2).data().toString(), QStringLiteral("x"));
}

TEST_F(WorkbookWindowTest, ControlCCopiesTheSelectionAsTabSeparatedText) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QTableView* grid = window->grid();
    grid->setFocus();
    grid->selectionModel()->select(QItemSelection(grid->model()->index(0, 0), grid->model()->index(1, 1)),
                                   QItemSelectionModel::ClearAndSelect);
    QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
    // The 2x2 selection: cells separated by tabs, each row ended by "\n", and cells holding a tab
    // or quote quoted with inner quotes doubled.
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("name\t1.50\n\"tab\there\"\t\"quote\"\"d\"\n"));
}

TEST_F(WorkbookWindowTest, ClosingUnsavedWorkbookAsksAndCancelKeepsItOpen) {
    services->saveAnswers = {SaveChoice::Cancel};
    // close() returns false when the question is cancelled, and the workbook stays open.
    EXPECT_FALSE(window->close());
    ASSERT_EQ(services->saveQuestions.size(), 1u);
    EXPECT_EQ(services->saveQuestions[0],
              QStringLiteral("Do you want to save the changes you made to 'Book1'? | Book1"));
    EXPECT_EQ(application().workbooks().size(), 1u);
}

TEST_F(WorkbookWindowTest, DontSaveClosesTheWorkbook) {
    services->saveAnswers = {SaveChoice::DontSave};
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(application().workbooks().empty());
    EXPECT_EQ(application().activeWorkbook(), nullptr);
}

TEST_F(WorkbookWindowTest, SaveWritesTheFileThenCloses) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.xlsx"));
    // The first close chooses Save but its file dialog is cancelled, so nothing is written and the
    // window stays open; the second close asks again and saves.
    services->saveAnswers = {SaveChoice::Save, SaveChoice::Save};
    services->fileNames = {QString(), path};  // the first save dialog is cancelled
    EXPECT_FALSE(window->close());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(application().workbooks().empty());
}

TEST_F(WorkbookWindowTest, SavedWorkbookClosesWithoutAsking) {
    QTemporaryDir folder;
    services->fileNames = {folder.filePath(QStringLiteral("saved.xlsx"))};
    ASSERT_TRUE(window->saveAs());
    // After saving, the title is the file's base name without its extension.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("saved"));
    EXPECT_TRUE(window->close());
    EXPECT_TRUE(services->saveQuestions.empty());
}

TEST_F(WorkbookWindowTest, CancelledSaveKeepsTheOldFileAndTheWorkbookOpenAndUnsaved) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("kept.xlsx"));
    testing::WriteTestFile(path, "old contents");
    services->cancelSaves = true;
    services->saveAnswers = {SaveChoice::Save};
    services->fileNames = {path};
    EXPECT_FALSE(window->close());
    // Progress is shown for the chosen path, and a cancellation from the callback produces no
    // error message.
    EXPECT_EQ(services->progressShownFor, std::vector<QString>{path});
    EXPECT_TRUE(services->errors.empty());
    EXPECT_EQ(testing::ReadTestFile(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("kept.xlsx")});
    ASSERT_EQ(application().workbooks().size(), 1u);
    EXPECT_FALSE(application().workbooks().front()->isSaved());
    EXPECT_EQ(SavingText(path), QStringLiteral("Saving ") + path + QStringLiteral("..."));
}

// The first Ctrl+S asks for a name; the second reuses it without taking one from the queue.
// Ctrl+Shift+S asks again and writes CSV, after which Ctrl+W closes without a save question.
TEST_F(WorkbookWindowTest, KeysSaveSaveAgainWithoutAskingSaveAsAndClose) {
    QTemporaryDir folder;
    const QString first = folder.filePath(QStringLiteral("first.xlsx"));
    const QString second = folder.filePath(QStringLiteral("second.csv"));
    services->fileNames = {first, second};
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));

    QTest::keyClick(window->grid(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(QFile::exists(first));
    ASSERT_TRUE(QFile::remove(first));
    QTest::keyClick(window->grid(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(QFile::exists(first)) << "saved again where it was saved, without asking";
    EXPECT_EQ(services->fileNames.size(), 1u);

    QTest::keyClick(window->grid(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QFile::exists(second));

    QTest::keyClick(window->grid(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(application().workbooks().empty());
    EXPECT_TRUE(services->saveQuestions.empty());
}

TEST_F(WorkbookWindowTest, CtrlPageKeysGoThroughTheSheetsAndTheMenuKeyRenamesTheCurrentOne) {
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Ctrl+PageUp on the first sheet and Ctrl+PageDown on the last leave the sheet unchanged, so
    // moving does not wrap round.
    const struct {
        Qt::Key key;
        int sheet;
    } steps[] = {{Qt::Key_PageUp, 0},
                 {Qt::Key_PageDown, 1},
                 {Qt::Key_PageDown, 1},
                 {Qt::Key_PageUp, 0},
                 {Qt::Key_PageDown, 1}};
    for (const auto& step : steps) {
        QTest::keyClick(window->grid(), step.key, Qt::ControlModifier);
        EXPECT_EQ(application().activeWorkbook()->activeSheetIndex(), step.sheet);
    }

    services->sheetNames = {QStringLiteral("Renamed")};
    // Zero delay runs this once the tab's context menu is up in its own event loop; it triggers
    // the first action, the rename, and then closes the menu.
    QTimer::singleShot(0, [] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->actions().front()->trigger();
        menu->close();
    });
    const QPoint centre = window->sheetTabs()->rect().center();
    QContextMenuEvent menuKey(QContextMenuEvent::Keyboard, centre, window->sheetTabs()->mapToGlobal(centre));
    QApplication::sendEvent(window->sheetTabs(), &menuKey);
    QApplication::processEvents();  // without a menu the check above runs here, in this test
    // The steps above left sheet 1 current, so that tab takes the queued name.
    EXPECT_EQ(window->sheetTabs()->tabText(1), QStringLiteral("Renamed"));
}

TEST_F(WorkbookWindowTest, RenameFromTheTabFollowsTheNameRules) {
    services->sheetNames = {QStringLiteral("second"), QStringLiteral("Totals")};
    // Comparison ignores letter case, so "second" clashes with "Second" and is refused with an
    // error; the next call takes "Totals".
    window->renameSheet(0);
    ASSERT_EQ(services->errors.size(), 1u);
    EXPECT_EQ(services->errors[0],
              QStringLiteral("The sheet name 'second' is already taken by the sheet 'Second' "
                             "(letter case does not tell sheet names apart)."));
    window->renameSheet(0);
    EXPECT_EQ(window->sheetTabs()->tabText(0), QStringLiteral("Totals"));
    window->renameSheet(0);  // cancelled: nothing changes
    // The instance numbers sheets from 1, so sheetName(1) is tab 0.
    EXPECT_EQ(instance->sheetName(1), QStringLiteral("Totals"));
}

TEST_F(WorkbookWindowTest, DeleteAsksForASheetWithCellsAndKeepsTheLastSheet) {
    services->confirmAnswers = {false, true};
    // The first answer declines, so Sheet1 stays; the second deletes it.
    window->deleteSheet(0);
    EXPECT_EQ(instance->sheetCount(), 2);
    window->deleteSheet(0);
    ASSERT_EQ(services->confirmations.size(), 2u);
    EXPECT_EQ(services->confirmations[0],
              QStringLiteral("The sheet 'Sheet1' and all its cells will be deleted for good. Delete it?"));
    EXPECT_EQ(window->sheetTabs()->count(), 1);
    // The remaining sheet is empty, so no question is asked, yet deleting it is refused with an
    // error.
    window->deleteSheet(0);  // empty: no question, but the last sheet stays
    EXPECT_EQ(services->confirmations.size(), 2u);
    ASSERT_EQ(services->errors.size(), 1u);
    EXPECT_EQ(services->errors[0], QStringLiteral("A workbook must keep at least one sheet."));
}

TEST_F(WorkbookWindowTest, OpenInSpreadsheetApplicationHandsOverATemporaryCopy) {
    window->openInSpreadsheetApplication();
    ASSERT_EQ(services->openedUrls.size(), 1u);
    const QString path = services->openedUrls[0].toLocalFile();
    // The copy is named after the workbook. Handing it over is not a save, so the workbook stays
    // unsaved.
    EXPECT_TRUE(path.endsWith(QStringLiteral("/Book1.xlsx")));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(application().activeWorkbook()->isSaved());
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

TEST_F(WorkbookWindowTest, ShownWindowKeepsItsInstanceUntilClosed) {
    // Marked saved so closing asks nothing; the empty answer queue would otherwise cancel.
    application().activeWorkbook()->markSaved();
    // Dropping the test's reference leaves only the shown window holding the instance, so attach
    // still succeeds; after the close and deletion it throws.
    instance.reset();
    EXPECT_NO_THROW(excel.attach());
    window->close();
    processDeletions();
    EXPECT_THROW(excel.attach(), base::Failure);
}

TEST_F(WorkbookWindowTest, QuitClosesWindowsWithoutAsking) {
    // Quitting closes even an unsaved workbook without a save question, and afterwards no
    // WorkbookWindow remains among the top-level widgets.
    instance->quit();
    processDeletions();
    EXPECT_TRUE(application().windows().isEmpty());
    EXPECT_TRUE(services->saveQuestions.empty());
    EXPECT_TRUE(
        QApplication::topLevelWidgets().isEmpty() ||
        std::none_of(QApplication::topLevelWidgets().begin(), QApplication::topLevelWidgets().end(),
                     [](QWidget* widget) { return qobject_cast<WorkbookWindow*>(widget) != nullptr; }));
}

}  // namespace
}  // namespace quillbrook::workbook
