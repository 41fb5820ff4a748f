#include "csvreader.h"

#include "celltyping.h"

#include "platform/csvsplitter.h"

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

char sniffDelimiter(const QString& path, EncodingMark mark, qsizetype chunkBytes) {
    TextSource source(path, mark.encoding, mark.bytes, chunkBytes);
    platform::DelimiterSniffer sniffer;
    for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
        if (sniffer.feed(piece)) {
            return sniffer.delimiter();
        }
    }
    sniffer.finish();
    return sniffer.delimiter();
}

CsvContent readWith(const QString& path, EncodingMark mark, const CsvReadOptions& options) {
    CsvContent content;
    content.encoding = mark.encoding;
    content.delimiter = sniffDelimiter(path, mark, options.chunkBytes);
    TextSource source(path, mark.encoding, mark.bytes, options.chunkBytes);
    TypedCells cells;
    platform::LimitedFields<TypedCells> sheet(options.limits, cells);
    platform::CsvSplitter<platform::LimitedFields<TypedCells>> splitter(
        std::string_view(&content.delimiter, 1), sheet);
    for (std::string_view piece = source.next(); !piece.empty(); piece = source.next()) {
        splitter.feed(piece);
    }
    splitter.finish();
    content.cells = cells.finish();
    content.losses = sheet.losses();
    return content;
}

}  // namespace

CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options) {
    const EncodingMark mark = EncodingByMark(ReadFileHead(path, 4));
    if (mark.encoding != TextEncoding::Utf8Unmarked) {
        return readWith(path, mark, options);
    }
    try {
        return readWith(path, mark, options);
    } catch (const NotUtf8&) {
        return readWith(path, {TextEncoding::Windows1252, 0}, options);
    }
}

}  // namespace quillbrook::workbook
