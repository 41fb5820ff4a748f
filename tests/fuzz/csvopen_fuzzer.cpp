// Opening a CSV file in the spreadsheet component: every cell matches a small reference model of the
// splitting rules, applied to the whole text at once.
#include "base/failure.h"
#include "csv/csvfield.h"
#include "fuzzsupport.h"
#include "text/textdecoder.h"
#include "workbook/csvreader.h"

#include <string>
#include <vector>

using namespace quillbrook;

namespace {

using Rows = std::vector<std::vector<std::string>>;

/// The splitting rules, written for clarity over the whole text.
Rows referenceSplit(const std::string& text, char delimiter) {
    Rows rows;
    std::vector<std::string> row;
    std::string field;
    bool rowOpen = false;
    std::size_t at = 0;
    const auto endRow = [&] {
        if (rowOpen) {
            row.push_back(field);
        }
        rows.push_back(row);
        row.clear();
        field.clear();
        rowOpen = false;
    };
    while (at < text.size()) {
        // At the start of a field.
        if (text[at] == '"') {
            rowOpen = true;
            ++at;
            for (;;) {  // quoted: a doubled quote is one quote; a single one closes
                if (at >= text.size()) {
                    break;
                }
                if (text[at] == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    at += 2;
                } else if (text[at] == '"') {
                    ++at;
                    break;
                } else {
                    field += text[at++];
                }
            }
        }
        // Unquoted, or what follows a closing quote: up to a delimiter or a line end.
        while (at < text.size() && text[at] != delimiter && text[at] != '\r' && text[at] != '\n') {
            rowOpen = true;
            field += text[at++];
        }
        if (at >= text.size()) {
            break;
        }
        const char end = text[at++];
        if (end == delimiter) {
            rowOpen = true;
            row.push_back(field);
            field.clear();
            continue;
        }
        endRow();
        if (end == '\r' && at < text.size() && text[at] == '\n') {
            ++at;
        }
    }
    if (rowOpen) {
        endRow();
    }
    // A sheet holds no empty cells after the last one of a row, nor empty rows after the last one.
    for (auto& fields : rows) {
        while (!fields.empty() && fields.back().empty()) {
            fields.pop_back();
        }
    }
    while (!rows.empty() && rows.back().empty()) {
        rows.pop_back();
    }
    return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzz::DescriptorGuard descriptors;
    const qsizetype chunk = 1 + data[0] % 16;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const QString path = fuzz::WriteInput(QStringLiteral("in.csv"), bytes);
    workbook::CsvReadOptions options;
    options.chunkBytes = chunk;
    const workbook::CsvContent content = workbook::ReadCsvFile(path, options);
    fuzz::Check(!content.losses.any(), "a small file lost something");

    const std::string text =
        text::DecodeWholeText(bytes, text::EncodingRule::MarkElseUtf8WhenValid).toStdString();
    // Which delimiter the first rows choose is the sniffer's own table test; here it must be a candidate and
    // the text must split by it exactly as the reference splits it.
    fuzz::Check(csv::CsvSeparatorCandidates.find(content.delimiter) != std::string_view::npos,
                "a delimiter that is no candidate");
    const Rows expected = referenceSplit(text, content.delimiter);

    const workbook::CellStore& cells = *content.cells;
    fuzz::Check(cells.rowCount() == static_cast<qint64>(expected.size()), "a different number of rows");
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        const auto& fields = expected[static_cast<std::size_t>(row)];
        fuzz::Check(cells.cellsInRow(row) == static_cast<int>(fields.size()), "a different number of cells");
        for (int column = 0; column < cells.cellsInRow(row); ++column) {
            fuzz::Check(cells.text(row, column) == fields[static_cast<std::size_t>(column)],
                        "a different cell");
        }
    }
    return 0;
}
