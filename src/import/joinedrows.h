#pragma once

#include "platform/filesystem.h"
#include "platform/sheetlimits.h"

#include <QString>

#include <vector>

namespace quillbrook::import {

/**
 * The joined temporary file of one-sheet mode, built row by row: each source is split by its own rules (its
 * own delimiter, a quote left open ends with the source) and its rows are written as RFC 4180 CSV, every
 * field that holds a delimiter, a quote or a line end quoted, so the component reads them back as the very
 * fields. As the joined text always had, each source is followed by one line break.
 *
 * The rows share one sheet: what would not fit is never written, and append() says what each source lost,
 * counted in that source's own rows.
 *
 * Typical use:
 *     JoinedRows joined;
 *     const CsvLosses lost = joined.append(pieces, stream);
 *     if (lost.any()) ... LossDescription(FileNameOf(path), lost, joined.limits()) ...
 */
class JoinedRows final {
public:
    explicit JoinedRows(const platform::SheetLimits& limits = {}) : m_limits(limits) {}

    /// Writes the rows of one source, given as its decoded text in pieces, to out. Throws Failure when out
    /// cannot be written. @return what did not fit, in the source's rows.
    platform::CsvLosses append(const std::vector<QString>& pieces, platform::TextStream& out);

    const platform::SheetLimits& limits() const { return m_limits; }

private:
    platform::SheetLimits m_limits;
    qint64 m_rowsUsed = 0;
};

}  // namespace quillbrook::import
