/*
 * Tests WorkbookAutomation and the WorkbookApplication instances it creates. The checks cover
 * which live instance attach finds, how workbooks and sheets are added and named, opening CSV
 * files within limits, and copying and pasting through Clipboard. Clipboard is reached through
 * static calls and is shared, so SetUp clears it before each test. failureOf returns a
 * base::Failure's description, or '(no failure)' when the call succeeds.
 */
#include "workbook/workbookautomation.h"

#include "workbook/clipboard.h"

#include "base/failure.h"
#include "support/testfiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillbrook::workbook {
namespace {

using base::Failure;

QString writeFile(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    return testing::WriteTestFile(folder.filePath(name), bytes);
}

WorkbookApplication& asWorkbookApplication(const std::shared_ptr<platform::ExcelApplication>& instance) {
    // A dynamic_cast to a reference throws std::bad_cast for any other type, so a wrong type ends
    // the test instead of yielding null.
    return dynamic_cast<WorkbookApplication&>(*instance);
}

QString failureOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const Failure& failure) {
        return failure.description();
    }
    return QStringLiteral("(no failure)");
}

class Instances : public ::testing::Test {
protected:
    void SetUp() override { Clipboard::clear(); }
    WorkbookAutomation excel;
};

TEST_F(Instances, AttachFailsWhenNoneWasCreated) {
    EXPECT_THROW(excel.attach(), Failure);
}

TEST_F(Instances, CreatedThenDroppedIsNotRunning) {
    // The created instance is dropped at once and never shown, so nothing keeps it alive and
    // attach throws.
    excel.create();  // the start-up check: created, released at once
    EXPECT_THROW(excel.attach(), Failure);
}

TEST_F(Instances, AttachFindsTheEarliestLiveInstance) {
    const auto first = excel.create();
    const auto second = excel.create();
    // attach returns the earliest created instance still live. Once first quits, second is found,
    // and once both quit, attach throws and calls on the quit instance fail.
    EXPECT_EQ(excel.attach(), first);
    EXPECT_EQ(excel.attach()->defaultMember(), QStringLiteral("Microsoft Excel"));
    first->quit();
    EXPECT_EQ(excel.attach(), second);
    second->quit();
    EXPECT_THROW(excel.attach(), Failure);
    EXPECT_THROW(first->addWorkbook(), Failure);
}

TEST_F(Instances, ShownInstanceOutlivesItsCreatorUntilItQuits) {
    excel.create()->setVisible(true);
    const auto found = excel.attach();
    EXPECT_TRUE(asWorkbookApplication(found).isVisible());
    found->quit();
    EXPECT_THROW(excel.attach(), Failure);
}

TEST_F(Instances, HiddenAgainIsOnlyKeptByItsHolders) {
    auto instance = excel.create();
    instance->setVisible(true);
    instance->setVisible(false);
    EXPECT_EQ(excel.attach(), instance);
    const std::weak_ptr<platform::ExcelApplication> watch = instance;
    // Hidden again, the instance lives only as long as shared pointers to it, so the weak_ptr
    // expires once the last holder is reset.
    instance.reset();
    EXPECT_TRUE(watch.expired());
}

TEST_F(Instances, CallsWithoutAWorkbookFailClearly) {
    const auto instance = excel.create();
    for (const auto& call :
         std::vector<std::function<void()>>{[&] { instance->addSheet(); }, [&] { instance->sheetCount(); },
                                            [&] { instance->copyUsedRange(); }, [&] { instance->paste(); },
                                            [&] { instance->selectRange(QStringLiteral("A1")); },
                                            [&] { instance->setActiveSheetName(QStringLiteral("x")); }}) {
        // Each call is made before any workbook is added and must throw this exact message.
        EXPECT_EQ(failureOf(call),
                  QStringLiteral("There is no active workbook: open or add a workbook first."));
    }
}

TEST_F(Instances, NewWorkbooksAndSheetsAreNamedInTurn) {
    const auto instance = excel.create();
    instance->addWorkbook();
    instance->addWorkbook();
    auto& application = asWorkbookApplication(instance);
    EXPECT_EQ(application.activeWorkbook()->name(), QStringLiteral("Book2"));
    EXPECT_EQ(instance->sheetCount(), 1);
    // sheetName counts from 1, so index 1 is the first sheet, and both 0 and an index past the
    // count throw.
    EXPECT_EQ(instance->sheetName(1), QStringLiteral("Sheet1"));

    instance->addSheet();
    instance->setActiveSheetName(QStringLiteral("a.csv"));
    instance->addSheet();  // Sheet2 is free again and is the next after the sheet count
    EXPECT_EQ(instance->sheetName(3), QStringLiteral("Sheet3"));
    // With 3 sheets, the next name is Sheet4, and it is inserted at index 1, after the active
    // Sheet1, and becomes active.
    application.activeWorkbook()->setActiveSheetIndex(0);
    instance->addSheet();  // after the active sheet, not at the end
    const QStringList expected = {QStringLiteral("Sheet1"), QStringLiteral("Sheet4"), QStringLiteral("a.csv"),
                                  QStringLiteral("Sheet3")};
    EXPECT_EQ(application.activeWorkbook()->sheetNames(), expected);
    EXPECT_EQ(application.activeWorkbook()->activeSheetIndex(), 1);
    EXPECT_THROW(instance->sheetName(5), Failure);
    EXPECT_THROW(instance->sheetName(0), Failure);
}

TEST_F(Instances, RefusedSheetNameFailsAndKeepsTheOldName) {
    const auto instance = excel.create();
    instance->addWorkbook();
    instance->addSheet();
    EXPECT_TRUE(failureOf([&] {
                    // 'SHEET1' matches Sheet1 when letter case is ignored, so the rename throws
                    // and Sheet2 keeps its name.
                    instance->setActiveSheetName(QStringLiteral("SHEET1"));
                }).contains(QStringLiteral("already taken")));
    EXPECT_EQ(instance->sheetName(2), QStringLiteral("Sheet2"));
    instance->setActiveSheetName(QStringLiteral("sheet2"));  // its own name in another case is fine
    EXPECT_EQ(instance->sheetName(2), QStringLiteral("sheet2"));
}

TEST_F(Instances, OpenNamesTheWorkbookAfterTheFile) {
    QTemporaryDir folder;
    const auto instance = excel.create();
    instance->openWorkbook(writeFile(folder, QStringLiteral("sales.2024.csv"), "a,b\n"));
    auto& application = asWorkbookApplication(instance);
    // Only the last extension is dropped, so 'sales.2024.csv' names the workbook 'sales.2024'. A
    // freshly opened workbook counts as saved.
    EXPECT_EQ(application.activeWorkbook()->name(), QStringLiteral("sales.2024"));
    EXPECT_EQ(application.activeWorkbook()->sheet(0).text(0, 1), QStringLiteral("b"));
    EXPECT_TRUE(application.activeWorkbook()->isSaved());
}

TEST_F(Instances, OpenOverTheLimitsKeepsWhatFitsActiveAndSaysWhatWasLeftOut) {
    QTemporaryDir folder;
    const auto instance = excel.create();
    auto& application = asWorkbookApplication(instance);
    // The limits are 3 rows, 2 columns and 4 characters. The 6-line file loses rows 4 to 6, and
    // row 1's third field is left out. 'longer' sits in the dropped row 6, so no cut cell is
    // reported.
    application.setLimits({3, 2, 4});
    const QString path = writeFile(folder, QStringLiteral("over.csv"), "a,b,c\n1\n2\n3\n4\nlonger,x\n");
    // The open throws, yet the loaded part stays as the active workbook, so copyUsedRange below
    // still works.
    const QString description = failureOf([&] { instance->openWorkbook(path); });
    EXPECT_EQ(description,
              QStringLiteral(
                  "'over.csv' does not fit in one worksheet (at most 3 rows, 2 columns and 4 characters a "
                  "cell), so only what fits was loaded. Left out: rows 4 to 6 (3 rows); the fields after "
                  "column B (2) in 1 row, the first of them row 1."));
    ASSERT_NE(application.activeWorkbook(), nullptr);
    EXPECT_EQ(application.activeWorkbook()->sheet(0).rowCount(), 3);
    instance->copyUsedRange();  // the caller can still take what was loaded
    EXPECT_EQ(Clipboard::block()->rowCount(), 3);
}

TEST_F(Instances, MissingFileFailsAndOpensNothing) {
    QTemporaryDir folder;
    const auto instance = excel.create();
    EXPECT_THROW(instance->openWorkbook(folder.filePath(QStringLiteral("none.csv"))), Failure);
    EXPECT_EQ(asWorkbookApplication(instance).activeWorkbook(), nullptr);
}

TEST_F(Instances, CopiedBlockSurvivesQuitAndLandsAtTheActiveCellWithoutACopy) {
    QTemporaryDir folder;
    auto source = excel.create();
    source->setDisplayAlerts(false);
    source->openWorkbook(writeFile(folder, QStringLiteral("in.csv"), "a,b\n1,2\n"));
    source->copyUsedRange();
    // The raw pointer records the copied store so the paste below can be shown to reuse it rather
    // than copy it.
    const CellStore* copied = Clipboard::block().get();
    source->quit();
    source->setDisplayAlerts(true);  // restoring a setting on a quit instance is harmless
    EXPECT_THROW(source->copyUsedRange(), Failure);
    // Dropping the last holder of the quit source must not drop the block, which the paste below
    // still finds on the Clipboard.
    source.reset();

    const auto target = excel.create();
    target->addWorkbook();
    target->paste();
    target->selectRange(QStringLiteral("A1"));
    auto& application = asWorkbookApplication(target);
    const Sheet& sheet = application.activeWorkbook()->sheet(0);
    // Pasting at A1 of an empty sheet hands over the copied store itself, and the workbook is then
    // marked unsaved.
    EXPECT_EQ(&sheet.cells(), copied);
    EXPECT_EQ(sheet.text(1, 1), QStringLiteral("2"));
    EXPECT_FALSE(application.activeWorkbook()->isSaved());

    // A second paste of the same block on a new sheet at another cell.
    target->addSheet();
    // The paste lands at the range's first cell, B2 once the '$' marks are ignored, so 'a' goes to
    // (1, 1) and '2' to (2, 2).
    target->selectRange(QStringLiteral("$B$2:C9"));
    target->paste();
    EXPECT_EQ(application.activeWorkbook()->activeSheet().text(1, 1), QStringLiteral("a"));
    EXPECT_EQ(application.activeWorkbook()->activeSheet().text(2, 2), QStringLiteral("2"));
}

TEST_F(Instances, PasteWithNothingCopiedFails) {
    const auto instance = excel.create();
    instance->addWorkbook();
    EXPECT_EQ(failureOf([&] { instance->paste(); }),
              QStringLiteral("There is nothing to paste: no cells have been copied."));
}

TEST_F(Instances, SelectRefusesWhatIsNoAddress) {
    const auto instance = excel.create();
    instance->addWorkbook();
    // Each address is refused: empty, digits before letters, row 0, column XFE past XFD, row
    // 1048577, and a column with no row.
    for (const char* address : {"", "1A", "A0", "XFE1", "A1048577", "A"}) {
        EXPECT_THROW(instance->selectRange(QString::fromLatin1(address)), Failure) << address;
    }
    // Lower-case letters are accepted, and the last cell maps to the zero-based position (1048575,
    // 16383).
    instance->selectRange(QStringLiteral("xfd1048576"));
    EXPECT_EQ(asWorkbookApplication(instance).activeWorkbook()->activeSheet().activeCell(),
              (CellPosition{1048575, 16383}));
}

}  // namespace
}  // namespace quillbrook::workbook
