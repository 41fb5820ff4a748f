#pragma once

#include "csv/sheetlimits.h"
#include "platform/filesystem.h"

#include <QString>

#include <string>
#include <vector>

namespace quillbrook::import {

/// The heading of the source column.
QString SourceColumnHeading();

/// What the rows of each source get beyond their own fields. A source's first row counts as its header.
struct RowShape {
    bool headerOnce = false;    ///< a source's first row equal to the first source's first row is left out
    bool sourceColumn = false;  ///< every row starts with a field naming its source; a header row with
                                ///< SourceColumnHeading(). Empty rows stay empty.
};

/**
 * The joined temporary file of one-sheet mode, built row by row: each source is split by its own rules (its
 * own delimiter unless one is given, a quote left open ends with the source) and its rows are written as
 * RFC 4180 CSV with commas, every field that holds a delimiter, a quote or a line end quoted, so the
 * component reads them back as the very fields. As the joined text always had, each source is followed by
 * one line break, which after a source ending in one is an empty row; but when the rows form one table (a
 * RowShape is asked for) nothing comes between the sources, and an empty source adds no row.
 *
 * The rows share one sheet: what would not fit is never written, and append() says what each source lost,
 * counted in that source's own rows.
 *
 * Typical use:
 *     JoinedRows joined;
 *     const CsvLosses lost = joined.append(pieces, stream);
 *     csv::ThrowOnLosses(FileNameOf(path), lost, joined.limits());
 */
class JoinedRows final {
public:
    /// @param breakAfterEachSource false for one source on its own, whose last line break ends its last row
    /// and never adds an empty one. @param delimiter every source's delimiter, or 0 to decide each one's own.
    explicit JoinedRows(const csv::SheetLimits& limits = {}, const RowShape& shape = {},
                        bool breakAfterEachSource = true, char delimiter = 0)
        : m_limits(limits),
          m_shape(shape),
          m_breakAfterEachSource(breakAfterEachSource && !shape.headerOnce && !shape.sourceColumn),
          m_delimiter(delimiter) {}

    /// Writes the rows of one source, given as its decoded text in pieces, to out; source is what the
    /// source column names it by. Throws Failure when out cannot be written. @return what did not fit, in
    /// the rows given to the sheet.
    csv::CsvLosses append(const std::vector<QString>& pieces, platform::TextStream& out,
                          const QString& source = QString());

    const csv::SheetLimits& limits() const { return m_limits; }
    /// The row, 0-based, of each source's first row written, in order: the header rows of the joined table.
    const std::vector<qint64>& headerRows() const { return m_headerRows; }

private:
    csv::SheetLimits m_limits;
    RowShape m_shape;
    bool m_breakAfterEachSource;
    char m_delimiter;
    std::vector<qint64> m_headerRows;
    qint64 m_rowsUsed = 0;
    bool m_firstSource = true;
    std::vector<std::string> m_firstHeader;  ///< the first source's first row, for RowShape::headerOnce
};

}  // namespace quillbrook::import
