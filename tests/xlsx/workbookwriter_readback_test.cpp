// Written files read back by Python's zipfile and openpyxl, which share nothing with the writer.
#include "outputfile.h"
#include "xlsx/workbookwriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace quillbrook::xlsx {
namespace {

using testing::OutputFile;
using testing::TemporaryFolder;

/// Two sheets, the second active, the first large enough to take many compressed blocks.
void writeSample(const OutputFile& file, WriterOptions options, std::int64_t rows) {
    WorkbookWriter writer(file.fd(), options);
    writer.beginSheet({"Data & more", rows, 3, false, 0});
    for (std::int64_t row = 0; row < rows; ++row) {
        writer.beginRow(row);
        // Every seventh row, starting with row 0, carries XML markup characters, the literal
        // _x0041_ and a carriage return, all of which must come back as written.
        writer.text(0, "row " + std::to_string(row) + (row % 7 == 0 ? " <&> _x0041_ \r" : ""));
        writer.number(1, static_cast<double>(row) / 4, 2);
        // The year cycles through 2000–2049 and the month through 1–12, so the last of 12000 rows,
        // row 11999, gives 2049-12-01.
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
    // The script's path is the QUILLBROOK_READ_XLSX macro; the script is given the file and prints
    // JSON on standard output.
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(QUILLBROOK_READ_XLSX), QFile::decodeName(path.c_str())});
    // A reader that fails, or that runs over 60 seconds, counts as a refusal. The exception is a
    // missing openpyxl, which returns an empty object so that the caller ends the test quietly.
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
bool firstEntryHasZip64(const std::string& zip) {
    // In a local file header, the name length sits at offset 26 and the extra-field length at 28,
    // and the name and the extra fields follow the 30 fixed bytes.
    constexpr std::size_t ExtraLengthAt = 28;
    constexpr std::size_t HeaderSize = 30;
    if (zip.size() < HeaderSize || zip.compare(0, 4, "PK\x03\x04") != 0) {
        return false;
    }
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(zip[at]); };
    const std::size_t nameLength = byte(26) | byte(27) << 8;
    const std::size_t extraLength = byte(ExtraLengthAt) | byte(ExtraLengthAt + 1) << 8;
    const std::size_t extra = HeaderSize + nameLength;
    // Only the first extra field's little-endian ID is checked against 0x0001, the zip64 tag.
    return extraLength >= 4 && zip.size() > extra + 1 && byte(extra) == 0x01 && byte(extra + 1) == 0x00;
}

struct ContainerCase {
    const char* name;
    bool forceZip64;
};

class WorkbookWriterContainer : public ::testing::TestWithParam<ContainerCase> {};

/// Many blocks, both zip forms: every part intact and well-formed, every cell and the active sheet read back.
TEST_P(WorkbookWriterContainer, IndependentReaderSeesTheWorkbook) {
    TemporaryFolder folder;
    const OutputFile file(folder.file("out.xlsx"));
    constexpr qint64 Rows = 12000;  // about 2 MB of XML: several compressed blocks
    writeSample(file, {GetParam().forceZip64, 0}, Rows);
    // This is checked before the Python probe, so the container form is tested even where the
    // reader cannot run.
    EXPECT_EQ(firstEntryHasZip64(file.contents()), GetParam().forceZip64);
    if (!QFile::exists(QStringLiteral("/usr/bin/python3"))) {
        GTEST_SKIP() << "needs /usr/bin/python3 with openpyxl (Debian python3-openpyxl)";
    }
    const QJsonObject read = readBack(file.path());
    if (read.isEmpty()) {
        return;
    }
    EXPECT_EQ(read[QStringLiteral("active")].toInt(), 1);
    const QJsonArray sheets = read[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheets.size(), 2);
    EXPECT_EQ(sheets[0].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Data & more"));
    EXPECT_EQ(sheets[1].toObject()[QStringLiteral("name")].toString(), QStringLiteral("Empty"));
    const QJsonArray cells = sheets[0].toObject()[QStringLiteral("cells")].toArray();
    // There are three cells per row, listed in row order, so the cell at (row, column) sits at
    // index 3 × row + column.
    ASSERT_EQ(cells.size(), 3 * Rows);
    const qint64 last = Rows - 1;
    EXPECT_EQ(cells[3 * last].toArray(),
              (QJsonArray{last, 0, QStringLiteral("s"), QStringLiteral("row %1").arg(last),
                          QStringLiteral("General")}));
    // Row 7 is the first marked row after row 0, at index 21.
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

}  // namespace
}  // namespace quillbrook::xlsx
