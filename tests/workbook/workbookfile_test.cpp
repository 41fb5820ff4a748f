#include "workbook/workbookfile.h"

#include "workbook/celltyping.h"
#include "workbook/workbook.h"

#include "platform/failure.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace quillbrook::workbook {
namespace {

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

QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

/// A workbook of three sheets covering every kind of cell, ragged rows and gaps.
std::unique_ptr<Workbook> sampleWorkbook() {
    auto workbook = std::make_unique<Workbook>(QStringLiteral("Book1"));
    workbook->renameSheet(0, QStringLiteral("Data"));
    workbook->setSheetCells(0, typedStore({{"007", "1.50", "-0.5", "123456789012345", "2024-01-31"},
                                           {"=1+2", "+1", "@x", "", "1e5"},
                                           {},
                                           {"é€😀", "line\nbreak", " spaced ", "_x0041_", "0"},
                                           {"", "", "", "", "", "far"}}));
    workbook->addSheet();
    workbook->renameSheet(1, QStringLiteral("Ünïcode, sheet"));
    workbook->setSheetCells(1, typedStore({{"a", "b,c", "quote\"d"}}));
    workbook->addSheet();
    return workbook;
}

TEST(SaveXlsx, IndependentReaderSeesEverySheetAndCell) {
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("out.xlsx"));
    const auto workbook = sampleWorkbook();
    SaveXlsx(*workbook, path);

    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QUILLBROOK_READ_XLSX), path});
    ASSERT_TRUE(reader.waitForFinished(60000));
    if (reader.exitCode() != 0 && reader.readAllStandardError().contains("No module named 'openpyxl'")) {
        GTEST_SKIP() << "needs Debian python3-openpyxl";
    }
    ASSERT_EQ(reader.exitCode(), 0);
    const QJsonArray sheets = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();

    ASSERT_EQ(sheets.size(), workbook->sheetCount());
    for (int index = 0; index < workbook->sheetCount(); ++index) {
        const Sheet& sheet = workbook->sheet(index);
        const QJsonObject read = sheets[index].toObject();
        EXPECT_EQ(read[QStringLiteral("name")].toString(), sheet.name());
        QJsonArray expected;
        for (qint64 row = 0; row < sheet.rowCount(); ++row) {
            for (int column = 0; column < sheet.cells().cellsInRow(row); ++column) {
                const QString text = sheet.text(row, column);
                switch (sheet.kind(row, column)) {
                    case CellKind::Empty:
                        continue;
                    case CellKind::Number: {
                        const int decimals = NumberDecimals(sheet.utf8(row, column));
                        expected.append(QJsonArray{row, column, QStringLiteral("n"), text.toDouble(),
                                                   decimals == 0
                                                       ? QStringLiteral("0")
                                                       : QStringLiteral("0.") + QString(decimals, u'0')});
                        break;
                    }
                    case CellKind::Date:
                        expected.append(
                            QJsonArray{row, column, QStringLiteral("d"), text, QStringLiteral("yyyy-mm-dd")});
                        break;
                    case CellKind::Text:
                        expected.append(
                            QJsonArray{row, column, QStringLiteral("s"), text, QStringLiteral("General")});
                        break;
                }
            }
        }
        EXPECT_EQ(read[QStringLiteral("cells")].toArray(), expected)
            << QJsonDocument(read[QStringLiteral("cells")].toArray()).toJson().toStdString();
    }
}

TEST(SaveXlsx, FailedSaveLeavesTheOldFileAndNoTemporary) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("keep.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old contents");
    }
    auto workbook = sampleWorkbook();
    workbook->sheet(1).setName(QString(40, u'n'));  // past the checks, so the writer refuses it
    EXPECT_THROW(SaveXlsx(*workbook, path), platform::Failure);
    EXPECT_EQ(readAll(path), QByteArray("old contents"));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("keep.xlsx")});
}

TEST(SaveXlsx, ReplacedFileKeepsItsPermissions) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shared.xlsx"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    }
    ::chmod(QFile::encodeName(path).constData(), 0640);
    SaveXlsx(*sampleWorkbook(), path);
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_TRUE(readAll(path).startsWith("PK"));
}

TEST(SaveCsv, ActiveSheetIsWrittenAsQuotedUtf8Rows) {
    QTemporaryDir folder;
    auto workbook = sampleWorkbook();
    workbook->setActiveSheetIndex(1);
    workbook->setSheetCells(1, typedStore({{"a", "b,c", "quote\"d"}, {}, {"line\nend", "é"}}));
    const QString path = folder.filePath(QStringLiteral("out.CSV"));
    SaveWorkbookAs(*workbook, path);
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF"
                                        "a,\"b,c\",\"quote\"\"d\"\r\n"
                                        ",,\r\n"
                                        "\"line\nend\",é,\r\n"));
}

TEST(SaveWorkbookAs, OtherExtensionsAreRefused) {
    QTemporaryDir folder;
    EXPECT_THROW(SaveWorkbookAs(*sampleWorkbook(), folder.filePath(QStringLiteral("out.txt"))),
                 platform::Failure);
    EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("out.txt"))));
}

}  // namespace
}  // namespace quillbrook::workbook
