/*
 * Checks that SaveWorkbookAs, for both xlsx and csv, fails on a full or read-only disk with a
 * base::Failure carrying the path and the platform's message. The existing file and the folder
 * listing must stay as they were. Each case mounts a LimitedFolder of 256 KiB, writes an old file,
 * spoils the disk, lists the folder, then saves LargeWorkbook over the old file.
 */
#include "workbook/workbookfile.h"

#include "workbook/cellstore.h"
#include "workbook/workbook.h"

#include "base/failure.h"
#include "support/limitedfolder.h"
#include "support/testfiles.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>

namespace quillbrook::workbook {
namespace {

/// A sheet larger than the space a full disk leaves, in text no compression shrinks to nothing.
std::unique_ptr<Workbook> LargeWorkbook() {
    CellStoreBuilder builder;
    for (int row = 0; row < 20000; ++row) {
        // The row number times 7919 modulo 100003 varies from line to line; for example, row 1
        // gives 7919 and row 2 gives 15838.
        builder.append("row " + std::to_string(row * 7919 % 100003) + " of the sheet");
        // Text is appended first and the cell is then closed with its kind, unlike addCell, which
        // takes both at once.
        builder.endCell(CellKind::Text);
        builder.endRow();
    }
    auto workbook = std::make_unique<Workbook>(QStringLiteral("Book1"));
    workbook->setSheetCells(0, builder.finish());
    return workbook;
}

struct DiskFault {
    const char* name;
    const char* platformText;
    std::function<bool(testing::LimitedFolder&)> spoil;
};

class SaveOntoABadDisk : public ::testing::TestWithParam<std::tuple<DiskFault, const char*>> {};

// Save As in the window and the batch command's -o both end here.
TEST_P(SaveOntoABadDisk, FailsWithThePlatformTextAndTheOldFileSurvivesAlone) {
    const auto& [fault, extension] = GetParam();
    testing::LimitedFolder disk(256 * 1024);
    if (!disk.isValid()) {
        // The test needs a mount of its own and is skipped, not failed, where that is refused.
        GTEST_SKIP() << "this machine does not let the test mount a file system of its own";
    }
    const QString path = disk.filePath(QStringLiteral("kept.") + QLatin1String(extension));
    testing::WriteTestFile(path, "old contents");
    ASSERT_TRUE(fault.spoil(disk));
    // The listing is taken after spoiling, so filler files are already in it, and only files left
    // behind by the save would make the later listing differ.
    const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
    try {
        SaveWorkbookAs(*LargeWorkbook(), path);
        ADD_FAILURE() << "no failure";
    } catch (const base::Failure& failure) {
        EXPECT_TRUE(failure.description().startsWith(path + QStringLiteral(": ")));
        EXPECT_TRUE(failure.description().contains(QLatin1String(fault.platformText)))
            << failure.description().toStdString();
    }
    EXPECT_EQ(testing::ReadTestFile(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveOntoABadDisk,
    ::testing::Combine(::testing::Values(DiskFault{"FullDisk", "No space left on device",
                                                   [](testing::LimitedFolder& disk) {
                                                       disk.fill(QStringLiteral("filler"));
                                                       return true;
                                                   }},
                                         DiskFault{"ReadOnlyFileSystem", "Read-only file system",
                                                   [](testing::LimitedFolder& disk) {
                                                       // remountReadOnly returns false when the remount
                                                       // does not take effect, which stops the test at the
                                                       // ASSERT on spoil.
                                                       return disk.remountReadOnly();
                                                   }}),
                       ::testing::Values("xlsx", "csv")),
    [](const auto& info) {
        // Parameter names join the fault name with the extension, giving names such as
        // FullDiskXlsx.
        return std::string(std::get<0>(info.param).name) +
               (std::string(std::get<1>(info.param)) == "xlsx" ? "Xlsx" : "Csv");
    });

}  // namespace
}  // namespace quillbrook::workbook
