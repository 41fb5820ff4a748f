#include "joinedrows.h"

#include "base/nativepath.h"
#include "csv/csvfield.h"
#include "csv/csvpipeline.h"
#include "text/textdecoder.h"

#include <limits>
#include <optional>
#include <string>
#include <utility>

namespace quillbrook::import {

namespace {

/// Fields written as RFC 4180 text, collected and handed to the stream in blocks.
class CsvRowWriter final {
public:
    /// @param sheets null, or where the rows go on once a sheet is full.
    CsvRowWriter(platform::TextStream& out, const JoinedRows::SheetBreak* sheets)
        : m_out(&out), m_sheets(sheets) {}

    void append(std::string_view bytes) {
        openRow();
        if (m_atBreak && !bytes.empty()) {
            startNextSheet();
        }
        m_cell.append(bytes);
    }
    std::string_view openCell() const { return m_cell; }
    std::size_t openCellSize() const { return m_cell.size(); }
    void truncateOpenCell(std::size_t bytes) { m_cell.resize(bytes); }

    platform::TextStream& out() const { return *m_out; }

    void endCell() {
        openRow();
        if (m_fieldsInRow++ > 0) {
            m_text += ',';
        }
        // Tabs and semicolons are quoted too: the component decides the joined file's delimiter from its
        // first row, and a comma must win there.
        csv::AppendCsvField(m_text, m_cell);
        m_cell.clear();
        flushWhenFull();
    }

    void endRow() {
        openRow();
        m_fieldsInRow = 0;
        m_rowOpen = false;
        if (m_atBreak) {
            // A row without text past a full sheet (the break after the last file) starts no sheet.
            m_text.resize(m_breakMark);
            return;
        }
        m_text += "\r\n";
        if (m_sheets != nullptr) {
            ++*m_sheets->rowsInSheet;
        }
        flushWhenFull();
    }

    void flush() {
        if (!m_text.empty()) {
            // Not QString::fromUtf8, which would take a U+FEFF opening the block for a mark and drop it.
            m_out->write(
                text::TextFromUtf8(QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size()))));
            m_text.clear();
        }
    }

private:
    /// A row that would pass the full sheet's end starts the next sheet instead, under its header.
    void openRow() {
        if (m_rowOpen) {
            return;
        }
        m_rowOpen = true;
        if (m_sheets != nullptr && *m_sheets->rowsInSheet >= m_sheets->rowsPerSheet) {
            // The next sheet waits until the row shows text.
            m_atBreak = true;
            m_breakMark = m_text.size();
        }
    }

    void startNextSheet() {
        const std::string rowSoFar = m_text.substr(m_breakMark);
        m_text.resize(m_breakMark);
        m_atBreak = false;
        flush();
        m_out = &m_sheets->next();
        m_text = m_sheets->headerText();
        *m_sheets->rowsInSheet = (m_text.empty() ? 0 : 1) + m_sheets->reservedRows;
        m_text += rowSoFar;
    }

    void flushWhenFull() {
        if (m_text.size() >= BlockBytes && !m_atBreak) {
            flush();
        }
    }

    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    platform::TextStream* m_out;
    const JoinedRows::SheetBreak* m_sheets;
    std::string m_cell;
    std::string m_text;
    int m_fieldsInRow = 0;
    bool m_rowOpen = false;
    bool m_atBreak = false;       ///< the open row starts past a full sheet and has no text yet
    std::size_t m_breakMark = 0;  ///< where that row starts in m_text
};

/**
 * Shapes the rows of one source between the splitter and the sheet: holds back the first row until it is
 * known whether it repeats the first source's header, and puts the source column in front of every row.
 */
template <class Sink>
class RowShaper final {
public:
    RowShaper(Sink& sink, const RowShape& shape, const QString& source, std::vector<std::string>& firstHeader,
              bool firstSource)
        : m_sink(sink),
          m_shape(shape),
          // A name byte that is not UTF-8 shows as U+FFFD, as everywhere a path is shown.
          m_source(base::ShownPath(source).toStdString()),
          m_firstHeader(firstHeader),
          m_firstSource(firstSource),
          m_holdingFirstRow(shape.headerOnce) {}

    void addText(const char* data, std::size_t size) {
        if (m_holdingFirstRow) {
            m_field.append(data, size);
            return;
        }
        startRow();
        m_sink.addText(data, size);
    }

    void endField(char ending) {
        if (m_holdingFirstRow) {
            m_fields.push_back(std::move(m_field));
            m_field.clear();
            return;
        }
        startRow();
        m_sink.endField(ending);
    }

    /// Whether the source's first row was left out as a repeated header.
    bool droppedFirstRow() const { return m_droppedFirstRow; }

    void endRow() {
        if (m_holdingFirstRow) {
            m_holdingFirstRow = false;
            releaseFirstRow();
        } else {
            m_sink.endRow();
        }
        m_rowStarted = false;
        m_atFirstRow = false;
    }

private:
    void startRow() {
        if (m_rowStarted) {
            return;
        }
        m_rowStarted = true;
        if (m_shape.sourceColumn) {
            const std::string heading = m_atFirstRow ? SourceColumnHeading().toStdString() : m_source;
            m_sink.addText(heading.data(), heading.size());
            m_sink.endField(',');
        }
    }

    void releaseFirstRow() {
        if (m_fields.empty()) {
            m_sink.endRow();
            return;
        }
        if (m_firstSource) {
            m_firstHeader = m_fields;
        } else if (m_fields == m_firstHeader) {
            m_droppedFirstRow = true;
            return;
        }
        for (const std::string& field : m_fields) {
            startRow();
            m_sink.addText(field.data(), field.size());
            m_sink.endField(',');
        }
        m_sink.endRow();
    }

    Sink& m_sink;
    const RowShape& m_shape;
    std::string m_source;
    std::vector<std::string>& m_firstHeader;
    bool m_firstSource;
    bool m_holdingFirstRow;
    std::vector<std::string> m_fields;
    std::string m_field;
    bool m_rowStarted = false;
    bool m_atFirstRow = true;
    bool m_droppedFirstRow = false;
};

/**
 * Takes a source's first non-empty row for its header and puts the values of every later row under the
 * table's column of the same name, adding the names the table lacks at its right end, so the columns of
 * earlier sources never move.
 */
template <class Sink>
class RowAligner final {
public:
    RowAligner(Sink& sink, JoinedRows::Alignment& alignment, const RowShape& shape, const QString& source,
               bool firstSource)
        : m_sink(sink),
          m_alignment(alignment),
          m_shape(shape),
          m_source(base::ShownPath(source).toStdString()),
          m_firstSource(firstSource) {}

    void addText(const char* data, std::size_t size) { m_field.append(data, size); }

    void endField(char) {
        m_fields.push_back(std::move(m_field));
        m_field.clear();
    }

    void endRow() {
        const std::vector<std::string> fields = std::exchange(m_fields, {});
        // Blank lines, and the break after each source, would be empty rows inside the one table.
        if (fields.empty() || (fields.size() == 1 && fields.front().empty())) {
            return;
        }
        if (!m_headerTaken) {
            m_headerTaken = true;
            takeHeader(fields);
        } else {
            writeRow(fields);
        }
    }

    bool realigned() const { return m_realigned; }

private:
    void takeHeader(const std::vector<std::string>& header) {
        std::vector<std::string> names;
        names.reserve(header.size());
        for (const std::string& field : header) {
            names.push_back(AlignedName(field));
        }
        if (m_firstSource) {
            m_alignment.firstNames = names;
        }
        m_realigned = names != m_alignment.firstNames;
        std::unordered_map<std::string, std::size_t> occurrences;
        for (const std::string& name : names) {
            m_columns.push_back(columnOf(name, occurrences[name]++));
        }
        m_unnamed = occurrences[std::string()];
    }

    std::size_t columnOf(const std::string& name, std::size_t occurrence) {
        std::vector<std::size_t>& columns = m_alignment.columnsByName[name];
        while (columns.size() <= occurrence) {
            columns.push_back(m_alignment.names.size());
            m_alignment.names.push_back(name);
        }
        return columns[occurrence];
    }

    void writeRow(const std::vector<std::string>& fields) {
        // Values past the header's end have no name; they go under the unnamed columns, in order.
        while (m_columns.size() < fields.size()) {
            m_columns.push_back(columnOf(std::string(), m_unnamed++));
        }
        std::vector<const std::string*> cells;
        for (std::size_t index = 0; index < fields.size(); ++index) {
            if (!fields[index].empty()) {
                cells.resize(qMax(cells.size(), m_columns[index] + 1), nullptr);
                cells[m_columns[index]] = &fields[index];
            }
        }
        if (m_shape.sourceColumn) {
            writeField(m_source);
        }
        for (const std::string* cell : cells) {
            writeField(cell != nullptr ? *cell : std::string());
        }
        m_sink.endRow();
    }

    void writeField(const std::string& text) {
        m_sink.addText(text.data(), text.size());
        m_sink.endField(',');
    }

    Sink& m_sink;
    JoinedRows::Alignment& m_alignment;
    const RowShape& m_shape;
    std::string m_source;
    bool m_firstSource;
    bool m_headerTaken = false;
    bool m_realigned = false;
    std::vector<std::size_t> m_columns;  ///< the table's column of each of this source's columns
    std::size_t m_unnamed = 0;           ///< the unnamed columns this source has used
    std::vector<std::string> m_fields;
    std::string m_field;
};

/// Feeds the pieces of one source through the one splitting pipeline into sink.
template <class Sink>
void SplitSource(const std::vector<QString>& pieces, const csv::SplitPlan& plan, Sink& sink) {
    auto piece = pieces.begin();
    QByteArray utf8;
    csv::SplitText(
        [&]() -> std::string_view {
            // An empty piece would read as the end of the text.
            while (piece != pieces.end() && piece->isEmpty()) {
                ++piece;
            }
            if (piece == pieces.end()) {
                return {};
            }
            utf8 = (piece++)->toUtf8();
            return std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size()));
        },
        plan, sink);
}

}  // namespace

QString SourceColumnHeading() {
    return QStringLiteral("Source");
}

std::string AlignedName(std::string_view name) {
    const auto first = name.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return std::string();
    }
    return std::string(name.substr(first, name.find_last_not_of(" \t") - first + 1));
}

QString JoinedRows::alignedHeaderLine() const {
    std::vector<std::string> names;
    if (m_shape.sourceColumn) {
        names.push_back(SourceColumnHeading().toStdString());
    }
    names.insert(names.end(), m_alignment.names.begin(), m_alignment.names.end());
    if (names.size() > static_cast<std::size_t>(qMax(m_limits.columns, 0))) {
        names.resize(static_cast<std::size_t>(qMax(m_limits.columns, 0)));
    }
    std::string line;
    for (std::size_t index = 0; index < names.size(); ++index) {
        if (index > 0) {
            line += ',';
        }
        csv::AppendCsvField(line, names[index]);
    }
    line += "\r\n";
    return text::TextFromUtf8(QByteArrayView(line.data(), static_cast<qsizetype>(line.size())));
}

void JoinedRows::continueOnNewSheets(std::function<platform::TextStream&()> nextSheet) {
    m_nextSheet = std::move(nextSheet);
}

std::string JoinedRows::repeatedHeader() const {
    // An aligned header is known only at the end: it is put in front of every sheet then.
    if (!m_shape.headerOnce || m_shape.alignColumns || m_firstHeader.empty()) {
        return std::string();
    }
    std::string line;
    if (m_shape.sourceColumn) {
        csv::AppendCsvField(line, SourceColumnHeading().toStdString());
    }
    for (const std::string& field : m_firstHeader) {
        if (!line.empty() || &field != &m_firstHeader.front()) {
            line += ',';
        }
        csv::AppendCsvField(line, field);
    }
    return line + "\r\n";
}

csv::CsvLosses JoinedRows::append(const std::vector<QString>& pieces, platform::TextStream& out,
                                  const QString& source) {
    csv::SheetLimits room = m_limits;
    room.rows = qMax<qint64>(m_limits.rows - m_rowsUsed, 0);
    const csv::SplitPlan plan{m_delimiter, m_breakAfterEachSource};
    const qint64 firstRow = m_rowsUsed;
    bool droppedFirstRow = false;

    std::optional<SheetBreak> sheets;
    if (m_nextSheet) {
        // Rows never run out; the writer moves on to the next sheet where one is full.
        room.rows = std::numeric_limits<qint64>::max();
        sheets = SheetBreak{[this]() -> platform::TextStream& {
                                ++m_sheets;
                                return m_nextSheet();
                            },
                            m_limits.rows, &m_rowsUsed, [this] { return repeatedHeader(); },
                            m_shape.alignColumns ? 1 : 0};
    }
    CsvRowWriter writer(m_current != nullptr ? *m_current : out, sheets ? &*sheets : nullptr);
    using Fields = csv::LimitedFields<CsvRowWriter>;
    Fields fields(room, writer);
    if (m_shape.alignColumns) {
        RowAligner<Fields> aligner(fields, m_alignment, m_shape, source, m_firstSource);
        SplitSource(pieces, plan, aligner);
        m_lastSourceRealigned = aligner.realigned();
    } else if (m_shape.headerOnce || m_shape.sourceColumn) {
        RowShaper<Fields> shaper(fields, m_shape, source, m_firstHeader, m_firstSource);
        SplitSource(pieces, plan, shaper);
        droppedFirstRow = shaper.droppedFirstRow();
    } else {
        SplitSource(pieces, plan, fields);
    }
    m_firstSource = false;
    writer.flush();
    if (m_nextSheet) {
        m_current = &writer.out();
    } else {
        m_rowsUsed += qMin(fields.rows(), room.rows);
        if (m_rowsUsed > firstRow && !droppedFirstRow && !m_shape.alignColumns) {
            m_headerRows.push_back(firstRow);
        }
    }
    return fields.losses();
}

}  // namespace quillbrook::import
