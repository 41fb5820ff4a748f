#pragma once

#include "celltyping.h"

#include <QtGlobal>

#include <optional>
#include <vector>

namespace quillbrook::workbook {

/**
 * Decides, while a table's cells go by row after row, which of its columns are columns of codes: those
 * holding a code (TypeField) below the header rows. In such a column every digit-only number is a code too
 * and stays text (KindInCodeColumn); every other column keeps each field's own kind, so a column of
 * measurements is numbers throughout.
 *
 * Header rows do not vote, since a heading such as `V1` or `X2024` says nothing of the values below it. They
 * are either given (the first row of each file joined into one table), or the first row is one when it holds
 * text and no number, date or date-time.
 *
 * Typical use:
 *     ColumnKinds kinds(std::nullopt);
 *     for each cell: kinds.noteCell(row, column, TypeField(text)); at each row's end: kinds.endRow();
 *     if (kinds.anyCodes()) retype each cell with kinds.kindOf(column, text, kind);
 */
class ColumnKinds final {
public:
    /// @param headerRows the header rows, 0-based and ascending; nullopt to recognise a first row as one.
    explicit ColumnKinds(std::optional<std::vector<qint64>> headerRows);

    /// The cells of a row come in ascending columns.
    void noteCell(int column, const FieldType& type);
    void endRow();

    bool anyCodes() const;
    bool isCodeColumn(int column) const;
    /// The kind a cell of the column takes, given the kind of its own.
    CellKind kindOf(int column, std::string_view text, CellKind kind) const {
        return isCodeColumn(column) ? KindInCodeColumn(text, kind) : kind;
    }

private:
    bool inHeaderRow() const;

    std::optional<std::vector<qint64>> m_headerRows;
    std::size_t m_nextHeader = 0;
    qint64 m_row = 0;
    std::vector<bool> m_codes;          ///< by column, from the rows that vote
    std::vector<bool> m_firstRowCodes;  ///< by column, from a first row not yet known to be a header
    bool m_firstRowHasText = false;
    bool m_firstRowHasValue = false;
};

}  // namespace quillbrook::workbook
