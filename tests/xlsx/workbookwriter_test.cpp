#include "xlsx/workbookwriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace quillbrook::xlsx {
namespace {

TEST(DateSerial, CountsDaysOfThe1900DateSystem) {
    struct Case {
        int year, month, day;
        std::int64_t serial;
    };
    for (const Case& date : {Case{1900, 1, 1, 1}, Case{1900, 2, 28, 59}, Case{1900, 3, 1, 61},
                             Case{2024, 1, 31, 45322}, Case{9999, 12, 31, 2958465}}) {
        EXPECT_EQ(DateSerial(date.year, date.month, date.day), date.serial) << date.year << "-" << date.month;
    }
}

std::string pathIn(const QTemporaryDir& folder, const char* name) {
    return QFile::encodeName(folder.filePath(QString::fromLatin1(name))).toStdString();
}

QByteArray readAll(const std::string& path) {
    QFile file(QFile::decodeName(path.c_str()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Two sheets, the second active, the first large enough to take many compressed blocks.
void writeSample(const std::string& path, WriterOptions options, std::int64_t rows) {
    WorkbookWriter writer(path, options);
    writer.beginSheet({"Data & more", rows, 3, false, 0});
    for (std::int64_t row = 0; row < rows; ++row) {
        writer.beginRow(row);
        writer.text(0, "row " + std::to_string(row) + (row % 7 == 0 ? " <&> _x0041_ \r" : ""));
        writer.number(1, static_cast<double>(row) / 4, 2);
        writer.date(2, 2000 + static_cast<int>(row % 50), 1 + static_cast<int>(row % 12), 1);
        writer.endRow();
    }
    writer.endSheet();
    writer.beginSheet({"Empty", 0, 0, true, 0});
    writer.endSheet();
    writer.finish();
}

QJsonObject readBack(const std::string& path) {
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUILLBROOK_READ_XLSX), QFile::decodeName(path.c_str())});
    if (!reader.waitForFinished(60000) || reader.exitCode() != 0) {
        const QByteArray errors = reader.readAllStandardError();
        if (!errors.contains("No module named 'openpyxl'")) {
            ADD_FAILURE() << "the reader refused the file: " << errors.toStdString();
        }
        return {};
    }
    return QJsonDocument::fromJson(reader.readAllStandardOutput()).object();
}

/// Whether the first local file header of the zip carries a zip64 extra field.
bool firstEntryHasZip64(const QByteArray& zip) {
    constexpr int ExtraLengthAt = 28;
    constexpr int HeaderSize = 30;
    if (zip.size() < HeaderSize || !zip.startsWith("PK\x03\x04")) {
        return false;
    }
    const auto byte = [&](int at) { return static_cast<unsigned char>(zip[at]); };
    const int nameLength = byte(26) | byte(27) << 8;
    const int extraLength = byte(ExtraLengthAt) | byte(ExtraLengthAt + 1) << 8;
    const int extra = HeaderSize + nameLength;
    return extraLength >= 4 && zip.size() > extra + 1 && byte(extra) == 0x01 && byte(extra + 1) == 0x00;
}

struct ContainerCase {
    const char* name;
    bool forceZip64;
};

class WorkbookWriterContainer : public ::testing::TestWithParam<ContainerCase> {};

/// Many blocks, both zip forms: every part intact and well-formed, every cell and the active sheet read back.
TEST_P(WorkbookWriterContainer, IndependentReaderSeesTheWorkbook) {
    QTemporaryDir folder;
    const std::string path = pathIn(folder, "out.xlsx");
    constexpr qint64 Rows = 12000;  // about 2 MB of XML: several compressed blocks
    writeSample(path, {GetParam().forceZip64, 0}, Rows);
    EXPECT_EQ(firstEntryHasZip64(readAll(path)), GetParam().forceZip64);
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    const QJsonObject read = readBack(path);
    if (read.isEmpty()) {
        return;
    }
    EXPECT_EQ(read[QStringLiteral("active")].toInt(), 1);
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Data & more"));
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Empty"));
    const QJsonArray cells = sheets[0].toObject()[QStringLiteral("cells")].toArray();
    ASSERT_EQ(cells.size(), 3 * Rows);
    const qint64 last = Rows - 1;
    EXPECT_EQ(cells[3 * last].toArray(),
              (QJsonArray{last, 0, QStringLiteral("s"), QStringLiteral("row %1").arg(last),
                          QStringLiteral("General")}));
    EXPECT_EQ(cells[3 * 7].toArray()[3].toString(), QStringLiteral("row 7 <&> _x0041_ \r"));
    EXPECT_EQ(
        cells[3 * last + 1].toArray(),
        (QJsonArray{last, 1, QStringLiteral("n"), static_cast<double>(last) / 4, QStringLiteral("0.00")}));
    EXPECT_EQ(cells[3 * last + 2].toArray(),
              (QJsonArray{last, 2, QStringLiteral("d"), QStringLiteral("2049-12-01"),
                          QStringLiteral("yyyy-mm-dd")}));
    EXPECT_TRUE(sheets[1].toObject()[QStringLiteral("cells")].toArray().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Forms, WorkbookWriterContainer,
                         ::testing::Values(ContainerCase{"Zip", false}, ContainerCase{"Zip64Forced", true}),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) {
                             return std::string(info.param.name);
                         });

TEST(WorkbookWriter, SameCallsGiveTheSameBytesWhateverTheThreads) {
    QTemporaryDir folder;
    writeSample(pathIn(folder, "one.xlsx"), {false, 1}, 30000);
    writeSample(pathIn(folder, "four.xlsx"), {false, 4}, 30000);
    const QByteArray one = readAll(pathIn(folder, "one.xlsx"));
    EXPECT_GT(one.size(), 0);
    EXPECT_TRUE(one == readAll(pathIn(folder, "four.xlsx")));
}

TEST(WorkbookWriter, UnfinishedWorkbookLeavesNoFile) {
    QTemporaryDir folder;
    const std::string path = pathIn(folder, "partial.xlsx");
    {
        WorkbookWriter writer(path);
        writer.beginSheet({"Sheet1", 1, 1, true, 0});
        writer.beginRow(0);
        writer.text(0, "never finished");
        writer.endRow();
    }
    EXPECT_FALSE(QFile::exists(QFile::decodeName(path.c_str())));
}

TEST(WorkbookWriter, UnwritableFolderThrowsTheErrno) {
    QTemporaryDir folder;
    try {
        WorkbookWriter writer(pathIn(folder, "missing/out.xlsx"));
        ADD_FAILURE() << "created a file in a missing folder";
    } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), ENOENT);
    }
}

}  // namespace
}  // namespace quillbrook::xlsx
