#include "joinedrows.h"

#include "platform/csvfield.h"
#include "platform/csvsplitter.h"
#include "platform/textinput.h"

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
        platform::AppendCsvField(m_text, m_cell);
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
                platform::TextFromUtf8(QByteArrayView(m_text.data(), static_cast<qsizetype>(m_text.size()))));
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

char DelimiterOf(const std::vector<QString>& pieces) {
    platform::DelimiterSniffer sniffer;
    for (const QString& piece : pieces) {
        if (sniffer.feed(piece.toUtf8().toStdString())) {
            return sniffer.delimiter();
        }
    }
    sniffer.finish();
    return sniffer.delimiter();
}

}  // namespace

platform::CsvLosses JoinedRows::append(const std::vector<QString>& pieces, platform::TextStream& out) {
    platform::SheetLimits room = m_limits;
    room.rows = qMax<qint64>(m_limits.rows - m_rowsUsed, 0);
    const char delimiter = DelimiterOf(pieces);

    CsvRowWriter writer(out);
    platform::LimitedFields<CsvRowWriter> fields(room, writer);
    platform::CsvSplitter<platform::LimitedFields<CsvRowWriter>> splitter(std::string_view(&delimiter, 1),
                                                                          fields);
    for (const QString& piece : pieces) {
        const QByteArray utf8 = piece.toUtf8();
        splitter.feed(std::string_view(utf8.constData(), static_cast<std::size_t>(utf8.size())));
    }
    // The line break after each source: it ends the source's last row, or is an empty row of its own after
    // a source that ended with one. A quote left open ends here instead of taking the break as its text.
    if (!splitter.inQuotedField()) {
        splitter.feed("\r\n");
    }
    splitter.finish();
    writer.flush();
    m_rowsUsed += qMin(fields.rows(), room.rows);
    return fields.losses();
}

}  // namespace quillbrook::import
