/*
 * Reads a file in one pass: it decides the encoding, decodes chunks to UTF-8 and sniffs the
 * delimiter from the first chunks when none is given. It then feeds every chunk through a CSV
 * splitter and a limits filter into TypedCells. TypedCells types each cell when it ends and tells
 * ColumnKinds about it. At the end the cells are retyped by column when any code column was found,
 * and the store is returned with the losses, delimiter and encoding.
 */
#include "csvreader.h"

#include "celltyping.h"
#include "columnkinds.h"

#include "csv/csvsplitter.h"
#include "text/regularfile.h"
#include "text/textdecoder.h"
#include "text/textencoding.h"

#include <string>

namespace quillbrook::workbook {

namespace {

/// The kept cells, each typed by its text once it is complete and then by its column once all are read.
class TypedCells final {
public:
    explicit TypedCells(std::optional<std::vector<qint64>> headerRows) : m_kinds(std::move(headerRows)) {}

    void append(std::string_view bytes) { m_builder.append(bytes); }
    std::string_view openCell() const { return m_builder.openCell(); }
    std::size_t openCellSize() const { return m_builder.openCellSize(); }
    void truncateOpenCell(std::size_t bytes) { m_builder.truncateOpenCell(bytes); }
    // The type is taken from the complete cell text before the builder closes the cell. m_column
    // counts up here and is reset in endRow, so noteCell sees ascending columns.
    void endCell() {
        const FieldType type = TypeField(m_builder.openCell());
        m_kinds.noteCell(m_column++, type);
        m_builder.endCell(type.kind);
    }
    void endRow() {
        m_kinds.endRow();
        m_builder.endRow();
        m_column = 0;
    }
    std::shared_ptr<const CellStore> finish() {
        // Without a code column no kind would change, so the retyping pass is skipped.
        if (m_kinds.anyCodes()) {
            m_builder.retypeCells([this](int column, std::string_view text, CellKind kind) {
                return m_kinds.kindOf(column, text, kind);
            });
        }
        return m_builder.finish();
    }

private:
    CellStoreBuilder m_builder;
    ColumnKinds m_kinds;
    int m_column = 0;
};

}  // namespace

CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options) {
    text::RegularFile file(path);
    const text::DecidedEncoding encoding =
        text::DecideEncoding(file, text::EncodingRule::MarkElseUtf8WhenValid);
    text::TextReader reader(file, encoding, options.chunkBytes);

    // The first rows decide the delimiter; the text read until then is held and split once it is known.
    csv::DelimiterSniffer sniffer;
    std::string held;
    std::string_view piece = reader.nextUtf8();
    if (options.delimiter == 0) {
        // A piece that lets the sniffer decide is not held; it stays in piece and is split by the
        // loop below after the held text.
        while (!piece.empty() && !sniffer.feed(piece)) {
            held.append(piece);
            piece = reader.nextUtf8();
        }
        // The sniffer is finished only when the input ran out before it gave an answer.
        if (piece.empty()) {
            sniffer.finish();
        }
    }

    CsvContent content;
    content.encoding = encoding.encoding;
    content.delimiter = options.delimiter != 0 ? options.delimiter : sniffer.delimiter();
    TypedCells cells(options.headerRows);
    csv::LimitedFields<TypedCells> sheet(options.limits, cells);
    // The splitter gets a one-character view of content.delimiter itself, so that member is set
    // first and must stay put until splitting ends.
    csv::CsvSplitter<csv::LimitedFields<TypedCells>> splitter(std::string_view(&content.delimiter, 1), sheet);
    splitter.feed(held);
    for (; !piece.empty(); piece = reader.nextUtf8()) {
        splitter.feed(piece);
    }
    splitter.finish();
    // This comes after splitter.finish so the last row has reached the cells before they are
    // retyped and frozen.
    content.cells = cells.finish();
    content.losses = sheet.losses();
    return content;
}

}  // namespace quillbrook::workbook
