#pragma once

#include "csv/sheetlimits.h"
#include "platform/filesystem.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillbrook::import {

/// The heading of the source column.
QString SourceColumnHeading();

/// What the rows of each source get beyond their own fields. A source's first row counts as its header.
struct RowShape {
    bool headerOnce = false;    ///< a source's first row equal to the first source's first row is left out
    bool sourceColumn = false;  ///< every row starts with a field naming its source; a header row with
                                ///< SourceColumnHeading(). Empty rows stay empty.
    /// Every source's values go under their own header name, in one table whose header row is the union
    /// of the sources' header names in first-seen order (see AlignedHeader). Empty rows are left out.
    bool alignColumns = false;
};

/// A header name as alignment matches it: the name without the spaces and tabs around it.
std::string AlignedName(std::string_view name);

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
          m_breakAfterEachSource(breakAfterEachSource && !shape.headerOnce && !shape.sourceColumn &&
                                 !shape.alignColumns),
          m_delimiter(delimiter),
          // The aligned header row takes the sheet's first row.
          m_rowsUsed(shape.alignColumns ? 1 : 0) {}

    /// Writes the rows of one source, given as its decoded text in pieces, to out; source is what the
    /// source column names it by. Throws Failure when out cannot be written. @return what did not fit, in
    /// the rows given to the sheet.
    csv::CsvLosses append(const std::vector<QString>& pieces, platform::TextStream& out,
                          const QString& source = QString());

    const csv::SheetLimits& limits() const { return m_limits; }
    /// The row, 0-based, of each source's first row written, in order: the header rows of the joined table.
    const std::vector<qint64>& headerRows() const { return m_headerRows; }

    /// With RowShape::alignColumns: the header row of every source appended so far, as one CSV line ending
    /// in a line break; append() writes only the rows under it, since later sources may add columns.
    QString alignedHeaderLine() const;
    /// With RowShape::alignColumns: whether the last source's header differed from the first source's, so
    /// its values were moved to other columns.
    bool lastSourceRealigned() const { return m_lastSourceRealigned; }

    /**
     * From now on a full sheet does not leave rows out: nextSheet gives the stream of the next sheet, which
     * starts with the header row when there is one to repeat (RowShape::headerOnce; an aligned header is
     * put in front of every sheet's rows at the end). append()'s out then stands for the first sheet only.
     */
    void continueOnNewSheets(std::function<platform::TextStream&()> nextSheet);
    /// How many sheets the rows took so far.
    int sheets() const { return m_sheets; }

    /// Where a full sheet's rows go on.
    struct SheetBreak {
        std::function<platform::TextStream&()> next;
        qint64 rowsPerSheet;
        qint64* rowsInSheet;
        std::function<std::string()> headerText;  ///< the header row that starts every further sheet, if any
        qint64 reservedRows;                      ///< rows kept for a header put in front at the end
    };

    /// The columns of the aligned table, and which of them one source's columns go to.
    struct Alignment {
        std::vector<std::string> names;       ///< the union of the header names, first seen first
        std::vector<std::string> firstNames;  ///< the first source's names
        /// The columns carrying each name, in order: a source's n-th column of a name goes to the n-th.
        std::unordered_map<std::string, std::vector<std::size_t>> columnsByName;
    };

private:
    std::string repeatedHeader() const;

    csv::SheetLimits m_limits;
    RowShape m_shape;
    bool m_breakAfterEachSource;
    char m_delimiter;
    std::vector<qint64> m_headerRows;
    qint64 m_rowsUsed;
    bool m_firstSource = true;
    std::vector<std::string> m_firstHeader;  ///< the first source's first row, for RowShape::headerOnce
    Alignment m_alignment;
    std::function<platform::TextStream&()> m_nextSheet;
    platform::TextStream* m_current = nullptr;  ///< the sheet being filled, once rows continue on new sheets
    int m_sheets = 1;
    bool m_lastSourceRealigned = false;
};

}  // namespace quillbrook::import
