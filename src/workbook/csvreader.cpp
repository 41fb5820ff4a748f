#include "csvreader.h"

#include "celltyping.h"
#include "columnkinds.h"

#include "csv/csvpipeline.h"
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

    CsvContent content;
    content.encoding = encoding.encoding;
    TypedCells cells(options.headerRows);
    csv::LimitedFields<TypedCells> sheet(options.limits, cells);
    content.delimiter = csv::SplitText([&reader] { return reader.nextUtf8(); },
                                       csv::SplitPlan{options.delimiter, false}, sheet);
    content.cells = cells.finish();
    content.losses = sheet.losses();
    return content;
}

}  // namespace quillbrook::workbook
