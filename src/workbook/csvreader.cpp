#include "csvreader.h"

#include "celladdress.h"
#include "celltyping.h"

#include <QFileInfo>
#include <QStringList>

#include <array>
#include <cstring>

namespace quillbrook::workbook {

namespace {

/// Decides the delimiter from the first line: comma, unless that line holds no comma outside quotes and
/// does hold a tab (then tab) or a semicolon (then semicolon).
class DelimiterSniffer final {
public:
    /// Returns true once the answer is known.
    bool feed(std::string_view text) {
        for (const char c : text) {
            if (m_inQuotes) {
                if (c == '"') {
                    m_inQuotes = false;
                }
                m_fieldStart = false;
                continue;
            }
            switch (c) {
                case '"':
                    m_inQuotes = m_fieldStart;
                    m_fieldStart = false;
                    break;
                case ',':
                    m_sawComma = true;
                    return true;
                case '\t':
                    m_sawTab = true;
                    m_fieldStart = true;
                    break;
                case ';':
                    m_sawSemicolon = true;
                    m_fieldStart = true;
                    break;
                case '\r':
                case '\n':
                    return true;
                default:
                    m_fieldStart = false;
            }
        }
        return false;
    }

    char delimiter() const {
        if (m_sawComma) {
            return ',';
        }
        return m_sawTab ? '\t' : m_sawSemicolon ? ';' : ',';
    }

private:
    bool m_inQuotes = false;
    bool m_fieldStart = true;
    bool m_sawComma = false;
    bool m_sawTab = false;
    bool m_sawSemicolon = false;
};

/// Receives the fields of the splitter, keeps what fits the limits and counts what does not.
class LimitedSheet final {
public:
    explicit LimitedSheet(const SheetLimits& limits)
        : m_limits(limits),
          // The longest UTF-8 form of a cell that fits; beyond it the cell is cut anyway, so a single huge
          // field never grows the store.
          m_cellByteCap(static_cast<std::size_t>(limits.cellCharacters) * 3 + 4) {}

    void addText(const char* data, std::size_t size) {
        if (!storing()) {
            m_discardedText = m_discardedText || size > 0;
            return;
        }
        const std::size_t held = m_builder.openCellSize();
        if (held + size > m_cellByteCap) {
            size = held < m_cellByteCap ? m_cellByteCap - held : 0;
        }
        m_builder.append(std::string_view(data, size));
    }

    void endField() {
        if (storing()) {
            cutOpenCellToLimit();
            m_builder.endCell(ClassifyField(m_builder.openCell()));
        } else if (m_discardedText) {
            if (m_row >= m_limits.rows) {
                m_rowLeftOut = true;
            } else {
                m_rowLostColumns = true;
            }
        }
        m_discardedText = false;
        ++m_column;
    }

    void endRow() {
        if (m_row < m_limits.rows) {
            m_builder.endRow();
            if (m_rowLostColumns) {
                if (m_losses.rowsWithColumnsLeftOut++ == 0) {
                    m_losses.firstRowWithColumnsLeftOut = m_row + 1;
                }
            }
        } else if (m_rowLeftOut) {
            if (m_losses.firstRowLeftOut == 0) {
                m_losses.firstRowLeftOut = m_limits.rows + 1;
            }
            m_losses.lastRowLeftOut = m_row + 1;
        }
        m_rowLostColumns = m_rowLeftOut = false;
        ++m_row;
        m_column = 0;
    }

    std::shared_ptr<const CellStore> finish() { return m_builder.finish(); }
    const CsvLosses& losses() const { return m_losses; }

private:
    bool storing() const { return m_row < m_limits.rows && m_column < m_limits.columns; }

    void cutOpenCellToLimit() {
        const std::string_view text = m_builder.openCell();
        const auto limit = static_cast<std::size_t>(m_limits.cellCharacters);
        if (text.size() <= limit) {
            return;  // a UTF-8 byte never stands for more than one UTF-16 unit
        }
        std::size_t units = 0;
        for (std::size_t at = 0; at < text.size(); ++at) {
            const auto byte = static_cast<unsigned char>(text[at]);
            if ((byte & 0xC0) == 0x80) {
                continue;
            }
            const std::size_t width = byte >= 0xF0 ? 2 : 1;
            if (units + width > limit) {
                m_builder.truncateOpenCell(at);
                if (m_losses.cellsCut++ == 0) {
                    m_losses.firstCutRow = m_row + 1;
                    m_losses.firstCutColumn = m_column + 1;
                }
                return;
            }
            units += width;
        }
    }

    SheetLimits m_limits;
    std::size_t m_cellByteCap;
    CellStoreBuilder m_builder;
    CsvLosses m_losses;
    qint64 m_row = 0;
    int m_column = 0;
    bool m_discardedText = false;
    bool m_rowLostColumns = false;
    bool m_rowLeftOut = false;
};

/// RFC 4180 splitting with the tolerances described in csvreader.h, fed piece by piece.
class CsvSplitter final {
public:
    CsvSplitter(char delimiter, LimitedSheet& sheet) : m_delimiter(delimiter), m_sheet(sheet) {
        m_special.fill(false);
        m_special[static_cast<unsigned char>(delimiter)] = true;
        m_special['\r'] = true;
        m_special['\n'] = true;
    }

    void feed(std::string_view text) {
        const char* at = text.data();
        const char* const end = at + text.size();
        while (at < end) {
            switch (m_state) {
                case State::FieldStart:
                    if (m_swallowLineFeed) {
                        m_swallowLineFeed = false;
                        if (*at == '\n') {
                            ++at;
                            continue;
                        }
                    }
                    if (*at == '"') {
                        m_rowOpen = true;
                        m_state = State::Quoted;
                        ++at;
                        continue;
                    }
                    m_state = State::Unquoted;
                    [[fallthrough]];
                case State::Unquoted:
                    at = feedUnquoted(at, end);
                    break;
                case State::Quoted: {
                    const auto* quote =
                        static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
                    const char* runEnd = quote == nullptr ? end : quote;
                    m_sheet.addText(at, static_cast<std::size_t>(runEnd - at));
                    at = quote == nullptr ? end : quote + 1;
                    if (quote != nullptr) {
                        m_state = State::QuoteInQuoted;
                    }
                    break;
                }
                case State::QuoteInQuoted:
                    if (*at == '"') {
                        m_sheet.addText(at, 1);
                        m_state = State::Quoted;
                        ++at;
                    } else {
                        // Text after the closing quote belongs to the same field.
                        m_state = State::Unquoted;
                    }
                    break;
            }
        }
    }

    void finish() {
        // An unterminated quote runs to the end of the file.
        if (m_rowOpen) {
            m_sheet.endField();
            m_sheet.endRow();
        }
    }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    const char* feedUnquoted(const char* at, const char* end) {
        const char* run = at;
        while (run < end && !m_special[static_cast<unsigned char>(*run)]) {
            ++run;
        }
        if (run > at) {
            m_rowOpen = true;
            m_sheet.addText(at, static_cast<std::size_t>(run - at));
        }
        if (run == end) {
            return end;
        }
        const char c = *run;
        if (c == m_delimiter) {
            m_sheet.endField();
            m_rowOpen = true;
        } else {
            if (m_rowOpen) {
                m_sheet.endField();
            }
            m_sheet.endRow();
            m_rowOpen = false;
            m_swallowLineFeed = c == '\r';
        }
        m_state = State::FieldStart;
        return run + 1;
    }

    char m_delimiter;
    LimitedSheet& m_sheet;
    std::array<bool, 256> m_special{};
    State m_state = State::FieldStart;
    bool m_rowOpen = false;
    bool m_swallowLineFeed = false;
};

}  // namespace

CsvContent ReadCsvFile(const QString& path, const CsvReadOptions& options) {
    platform::RegularFile file(path);
    const platform::DecidedEncoding encoding =
        platform::DecideEncoding(file, platform::EncodingRule::MarkElseUtf8WhenValid);
    platform::TextReader reader(file, encoding, options.chunkBytes);

    // The first line decides the delimiter; the text read until then is held and split once it is known.
    DelimiterSniffer sniffer;
    std::string held;
    std::string_view piece = reader.nextUtf8();
    while (!piece.empty() && !sniffer.feed(piece)) {
        held.append(piece);
        piece = reader.nextUtf8();
    }

    CsvContent content;
    content.encoding = encoding.encoding;
    content.delimiter = sniffer.delimiter();
    LimitedSheet sheet(options.limits);
    CsvSplitter splitter(content.delimiter, sheet);
    splitter.feed(held);
    for (; !piece.empty(); piece = reader.nextUtf8()) {
        splitter.feed(piece);
    }
    splitter.finish();
    content.cells = sheet.finish();
    content.losses = sheet.losses();
    return content;
}

QString LossDescription(const QString& fileName, const CsvLosses& losses, const SheetLimits& limits) {
    QStringList parts;
    if (losses.firstRowLeftOut != 0) {
        const qint64 count = losses.lastRowLeftOut - losses.firstRowLeftOut + 1;
        parts << (count == 1 ? QStringLiteral("row %1").arg(GroupedNumber(losses.firstRowLeftOut))
                             : QStringLiteral("rows %1 to %2 (%3 rows)")
                                   .arg(GroupedNumber(losses.firstRowLeftOut),
                                        GroupedNumber(losses.lastRowLeftOut), GroupedNumber(count)));
    }
    if (losses.rowsWithColumnsLeftOut != 0) {
        parts << QStringLiteral("the fields after column %1 (%2) in %3, the first of them row %4")
                     .arg(ColumnName(limits.columns - 1), GroupedNumber(limits.columns),
                          losses.rowsWithColumnsLeftOut == 1
                              ? QStringLiteral("1 row")
                              : QStringLiteral("%1 rows").arg(GroupedNumber(losses.rowsWithColumnsLeftOut)),
                          GroupedNumber(losses.firstRowWithColumnsLeftOut));
    }
    if (losses.cellsCut != 0) {
        const QString firstCell = CellName({losses.firstCutRow - 1, losses.firstCutColumn - 1});
        parts << QStringLiteral("the characters after the first %1 of %2, the first of them %3")
                     .arg(GroupedNumber(limits.cellCharacters),
                          losses.cellsCut == 1
                              ? QStringLiteral("1 cell")
                              : QStringLiteral("%1 cells").arg(GroupedNumber(losses.cellsCut)),
                          firstCell);
    }
    return QStringLiteral(
               "'%1' does not fit in one worksheet (at most %2 rows, %3 columns and %4 characters a "
               "cell), so only what fits was loaded. Left out: %5.")
        .arg(fileName, GroupedNumber(limits.rows), GroupedNumber(limits.columns),
             GroupedNumber(limits.cellCharacters), parts.join(QStringLiteral("; ")));
}

}  // namespace quillbrook::workbook
