#include "joinedrows.h"

#include "base/nativepath.h"
#include "csv/csvfield.h"
#include "csv/csvsplitter.h"
#include "text/textdecoder.h"

#include <string>

namespace quillbrook::import {

namespace {

/// Fields written as RFC 4180 text, collected and handed to the stream in blocks.
class CsvRowWriter final {
public:
    explicit CsvRowWriter(platform::TextStream& out) : m_out(out) {}

    void append(std::string_view bytes) { m_cell.append(bytes); }
    std::string_view openCell() const { return m_cell; }
    std::size_t openCellSize() const { return m_cell.size(); }
    void truncateOpenCell(std::size_t bytes) { m_cell.resize(bytes); }

    void endCell() {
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
        m_text += "\r\n";
        m_fieldsInRow = 0;
        flushWhenFull();
    }

    void flush() {
        if (!m_text.empty()) {
            // Not QString::fromUtf8, which would take a U+FEFF opening the block for a mark and drop it.
            m_out.write(
                text::TextFromUtf8(QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size()))));
            m_text.clear();
        }
    }

private:
    void flushWhenFull() {
        if (m_text.size() >= BlockBytes) {
            flush();
        }
    }

    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    platform::TextStream& m_out;
    std::string m_cell;
    std::string m_text;
    int m_fieldsInRow = 0;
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

/// Feeds the pieces of one source through the splitter into sink, then the line break that follows it when
/// sources are joined.
template <class Sink>
void SplitSource(const std::vector<QString>& pieces, char delimiter, bool breakAfter, Sink& sink) {
    csv::CsvSplitter<Sink> splitter(std::string_view(&delimiter, 1), sink);
    for (const QString& piece : pieces) {
        const QByteArray utf8 = piece.toUtf8();
        splitter.feed(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    // The line break after each source: it ends the source's last row, or is an empty row of its own after
    // a source that ended with one. A quote left open ends here instead of taking the break as its text.
    if (breakAfter && !splitter.inQuotedField()) {
        splitter.feed("\r\n");
    }
    splitter.finish();
}

char DelimiterOf(const std::vector<QString>& pieces) {
    csv::DelimiterSniffer sniffer;
    for (const QString& piece : pieces) {
        if (sniffer.feed(piece.toUtf8().toStdString())) {
            return sniffer.delimiter();
        }
    }
    sniffer.finish();
    return sniffer.delimiter();
}

}  // namespace

QString SourceColumnHeading() {
    return QStringLiteral("Source");
}

csv::CsvLosses JoinedRows::append(const std::vector<QString>& pieces, platform::TextStream& out,
                                  const QString& source) {
    csv::SheetLimits room = m_limits;
    room.rows = qMax<qint64>(m_limits.rows - m_rowsUsed, 0);
    const char delimiter = m_delimiter != 0 ? m_delimiter : DelimiterOf(pieces);
    const qint64 firstRow = m_rowsUsed;
    bool droppedFirstRow = false;

    CsvRowWriter writer(out);
    using Fields = csv::LimitedFields<CsvRowWriter>;
    Fields fields(room, writer);
    if (m_shape.headerOnce || m_shape.sourceColumn) {
        RowShaper<Fields> shaper(fields, m_shape, source, m_firstHeader, m_firstSource);
        SplitSource(pieces, delimiter, m_breakAfterEachSource, shaper);
        droppedFirstRow = shaper.droppedFirstRow();
    } else {
        SplitSource(pieces, delimiter, m_breakAfterEachSource, fields);
    }
    m_firstSource = false;
    writer.flush();
    m_rowsUsed += qMin(fields.rows(), room.rows);
    if (m_rowsUsed > firstRow && !droppedFirstRow) {
        m_headerRows.push_back(firstRow);
    }
    return fields.losses();
}

}  // namespace quillbrook::import
