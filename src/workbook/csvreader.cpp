#include "csvreader.h"

#include "celltyping.h"

#include "csv/csvsplitter.h"
#include "text/regularfile.h"
#include "text/textdecoder.h"
#include "text/textencoding.h"

#include <string>

namespace quillbrook::workbook {

namespace {

/// The kept cells, each typed by its text once it is complete.
class TypedCells final {
public:
    void append(std::string_view bytes) { m_builder.append(bytes); }
    std::string_view openCell() const { return m_builder.openCell(); }
    std::size_t openCellSize() const { return m_builder.openCellSize(); }
    void truncateOpenCell(std::size_t bytes) { m_builder.truncateOpenCell(bytes); }
    void endCell() { m_builder.endCell(ClassifyField(m_builder.openCell())); }
    void endRow() { m_builder.endRow(); }
    std::shared_ptr<const CellStore> finish() { return m_builder.finish(); }

private:
    CellStoreBuilder m_builder;
};

}  // namespace

CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options) {
    text::RegularFile file(path);
    const text::DecidedEncoding encoding =
        text::DecideEncoding(file, text::EncodingRule::MarkElseUtf8WhenValid);
    text::TextReader reader(file, encoding, options.chunkBytes);

    // The first row decides the delimiter; the text read until then is held and split once it is known.
    csv::DelimiterSniffer sniffer;
    std::string held;
    std::string_view piece = reader.nextUtf8();
    while (!piece.empty() && !sniffer.feed(piece)) {
        held.append(piece);
        piece = reader.nextUtf8();
    }
    if (piece.empty()) {
        sniffer.finish();
    }

    CsvContent content;
    content.encoding = encoding.encoding;
    content.delimiter = sniffer.delimiter();
    TypedCells cells;
    csv::LimitedFields<TypedCells> sheet(options.limits, cells);
    csv::CsvSplitter<csv::LimitedFields<TypedCells>> splitter(std::string_view(&content.delimiter, 1), sheet);
    splitter.feed(held);
    for (; !piece.empty(); piece = reader.nextUtf8()) {
        splitter.feed(piece);
    }
    splitter.finish();
    content.cells = cells.finish();
    content.losses = sheet.losses();
    return content;
}

}  // namespace quillbrook::workbook
