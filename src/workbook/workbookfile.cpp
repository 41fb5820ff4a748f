/*
 * Writes a workbook to disk as .xlsx, .ods or CSV. SaveWorkbookAs picks the format from the
 * extension. The two XML formats share saveThrough, which opens a ReplacingFile, makes a writer on
 * its descriptor, feeds each sheet row by row through writeSheet and writeCell, and commits only
 * after the writer has finished. CSV builds its text in a buffer that is written out once it
 * reaches a set size. A ProgressCounter per save counts rows and asks the caller's callback every
 * 4096 rows; a false answer throws SaveCancelled, and writer failures become a Failure naming the
 * requested path.
 */
#include "workbookfile.h"

#include "celltyping.h"
#include "workbook.h"

#include "base/failure.h"
#include "csv/csvfield.h"
#include "platform/replacingfile.h"
#include "platform/tempfolder.h"
#include "xlsx/error.h"
#include "xlsx/odswriter.h"
#include "xlsx/workbookwriter.h"

#include <QFileInfo>

#include <string>
#include <utility>
#include <vector>

namespace quillbrook::workbook {

namespace {

using base::Failure;

/// Counts rows written across the workbook and asks the caller now and then whether to go on.
class ProgressCounter final {
public:
    // Holds the callback by reference, so the counter must not outlive the SaveProgress it was
    // built from; each save here builds its counter inside the call.
    ProgressCounter(const SaveProgress& progress, qint64 total) : m_progress(progress), m_total(total) {}

    void rowDone() {
        // Only every 4096th row reports: with 10,000 rows the callback hears 4096 and 8192 here,
        // and saveThrough's final report() adds 10000.
        if (++m_done % ReportEveryRows == 0) {
            report();
        }
    }

    void report() const {
        // An empty callback never cancels; a callback that returns false throws SaveCancelled out
        // of the writing loop.
        if (m_progress && !m_progress(m_done, m_total)) {
            throw SaveCancelled();
        }
    }

private:
    static constexpr qint64 ReportEveryRows = 4096;
    const SaveProgress& m_progress;
    qint64 m_total;
    qint64 m_done = 0;
};

// Sums every sheet's rowCount, empty rows included, because writeSheet calls rowDone for each row
// whether or not it holds cells.
qint64 totalRows(const Workbook& workbook) {
    qint64 rows = 0;
    for (int index = 0; index < workbook.sheetCount(); ++index) {
        rows += workbook.sheet(index).rowCount();
    }
    return rows;
}

/// Above what a sheet's XML can grow to: every byte of text escaped to seven, every cell's markup, every
/// row's.
std::uint64_t xmlSizeBound(const CellStore& cells) {
    // For 1,000 stored bytes over 100 rows the bound is 21*1000 + 32*100 + 65536 = 89,736 bytes.
    constexpr std::uint64_t BytesPerStoredByte = 21;
    constexpr std::uint64_t BytesPerRow = 32;
    return BytesPerStoredByte * cells.memoryBytes() +
           BytesPerRow * static_cast<std::uint64_t>(cells.rowCount()) + 65536;
}

/// Either writer: both take the cells in the same calls.
template <class Writer>
void writeCell(Writer& writer, int column, std::string_view text, CellKind kind) {
    // Empty cells write nothing, which leaves a gap at that column. NumberText is written as text,
    // just like Text; only NumberTextRanges treats it differently.
    switch (kind) {
        case CellKind::Empty:
            break;
        case CellKind::Number:
            // The decimal count comes from the stored text, and numbers written with an exponent
            // use their own writer call.
            if (InExponentForm(text)) {
                writer.numberInExponentForm(column, NumberValue(text), NumberDecimals(text));
            } else {
                writer.number(column, NumberValue(text), NumberDecimals(text));
            }
            break;
        case CellKind::Date: {
            const IsoDate date = ParseIsoDate(text);
            writer.date(column, date.year, date.month, date.day);
            break;
        }
        case CellKind::DateTime: {
            const IsoDateTime at = ParseIsoDateTime(text);
            writer.dateTime(column, at.date.year, at.date.month, at.date.day, at.seconds, at.showsSeconds);
            break;
        }
        case CellKind::Text:
        case CellKind::NumberText:
            writer.text(column, text);
            break;
    }
}

/// The rows of each column from its first to its last text that looks like a number.
class NumberTextRanges final {
public:
    // Each column starts at {-1, -1}; a first of -1 means the column holds no number-like text,
    // and mark() skips it.
    explicit NumberTextRanges(int columns) : m_ranges(static_cast<std::size_t>(columns), {-1, -1}) {}

    void note(qint64 row, int column, CellKind kind) {
        if (kind == CellKind::NumberText) {
            auto& [first, last] = m_ranges[static_cast<std::size_t>(column)];
            // Rows arrive in ascending order, so the first note sets first and each later note
            // only moves last: notes at rows 3 and 7 give 3..7, which includes the rows in
            // between.
            first = first < 0 ? row : first;
            last = row;
        }
    }

    template <class Writer>
    void mark(Writer& writer) const {
        for (std::size_t column = 0; column < m_ranges.size(); ++column) {
            if (m_ranges[column].first >= 0) {
                // One range per column, so the writer is told once per column rather than once per
                // cell.
                writer.ignoreNumberStoredAsText(m_ranges[column].first, m_ranges[column].second,
                                                static_cast<int>(column));
            }
        }
    }

private:
    std::vector<std::pair<qint64, qint64>> m_ranges;
};

template <class Writer>
void writeSheet(Writer& writer, const Sheet& sheet, bool active, ProgressCounter& progress) {
    const CellStore& cells = sheet.cells();
    // The size bound and table flag go out with the sheet header, before any row.
    writer.beginSheet({sheet.name().toStdString(), cells.rowCount(), cells.columnCount(), active,
                       xmlSizeBound(cells), sheet.isTable()});
    NumberTextRanges numberText(cells.columnCount());
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        // Rows without cells are skipped in the output but still count toward progress.
        if (cells.cellsInRow(row) > 0) {
            writer.beginRow(row);
            cells.forEachCellInRow(row, [&](int column, std::string_view text, CellKind kind) {
                writeCell(writer, column, text, kind);
                numberText.note(row, column, kind);
            });
            writer.endRow();
        }
        progress.rowDone();
    }
    // Ranges are gathered while the rows are written and passed on after the last row, before
    // endSheet.
    numberText.mark(writer);
    writer.endSheet();
}

/// The writer's failures as the component reports them: the platform's text for a failed write, the
/// writer's own otherwise, both naming the file the user asked for.
[[noreturn]] void rethrowAsFailure(const QString& path) {
    // Must be called inside a catch block, because the bare throw rethrows the exception being
    // handled. Write failures take the platform's errno text, other writer errors and
    // std::exceptions keep their own text, and SaveCancelled passes through unchanged so callers
    // can tell a cancel from a failure.
    try {
        throw;
    } catch (const xlsx::Error& error) {
        if (error.code() == xlsx::ErrorCode::WriteFailed) {
            throw Failure::fromErrno(error.systemError(), path);
        }
        throw Failure::aboutFile(path, QString::fromUtf8(error.what()),
                                 base::FailureNumber::ApplicationDefined);
    } catch (const SaveCancelled&) {
        throw;
    } catch (const std::exception& error) {
        throw Failure::aboutFile(path, QString::fromUtf8(error.what()),
                                 base::FailureNumber::ApplicationDefined);
    }
}

}  // namespace

const char* SaveCancelled::what() const noexcept {
    return "The save was cancelled.";
}

// The suffix is compared without regard to case, so Book.XLSX saves as xlsx. Names such as Book or
// Book.txt throw before any file is created.
void SaveWorkbookAs(const Workbook& workbook, const QString& path, const SaveProgress& progress) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        SaveXlsx(workbook, path, progress);
    } else if (suffix.compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0) {
        SaveOds(workbook, path, progress);
    } else if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        SaveCsv(workbook.activeSheet(), path, progress);
    } else {
        throw Failure::aboutFile(path, QStringLiteral("a workbook is saved as .xlsx, .ods or .csv."),
                                 base::FailureNumber::ApplicationDefined);
    }
}

/// Writes every sheet through the writer made on the file's descriptor; the file replaces path only whole.
template <class MakeWriter>
void saveThrough(const Workbook& workbook, const QString& path, const SaveProgress& progress,
                 MakeWriter makeWriter) {
    // The temporary file is created first. If anything throws, rethrowAsFailure rethrows and
    // commit() is never reached.
    platform::ReplacingFile temporary(path);
    try {
        ProgressCounter counter(progress, totalRows(workbook));
        auto writer = makeWriter(temporary.descriptor());
        for (int index = 0; index < workbook.sheetCount(); ++index) {
            writeSheet(writer, workbook.sheet(index), index == workbook.activeSheetIndex(), counter);
        }
        // One last report after every sheet lets the callback see the full total even when the row
        // count is not a multiple of 4096; it can still cancel at this point.
        counter.report();
        writer.finish();
    } catch (...) {
        rethrowAsFailure(path);
    }
    // Kept outside the try, so a failing commit is not rewrapped by rethrowAsFailure.
    temporary.commit();
}

void SaveXlsx(const Workbook& workbook, const QString& path, const SaveProgress& progress) {
    saveThrough(workbook, path, progress, [](int descriptor) { return xlsx::WorkbookWriter(descriptor); });
}

void SaveOds(const Workbook& workbook, const QString& path, const SaveProgress& progress) {
    // The bound is summed over all sheets before writing, because the ODS writer takes it once at
    // creation: sheets with bounds 70,000 and 90,000 give 320,000.
    std::uint64_t contentBound = 0;
    for (int index = 0; index < workbook.sheetCount(); ++index) {
        // OpenDocument's markup per cell is about twice SpreadsheetML's.
        contentBound += 2 * xmlSizeBound(workbook.sheet(index).cells());
    }
    saveThrough(workbook, path, progress,
                [contentBound](int descriptor) { return xlsx::OdsWriter(descriptor, contentBound); });
}

QString SaveTemporaryCopy(const Workbook& workbook) {
    // Made as the import's run folders are, so TEMP, TMPDIR and /tmp decide alike for both; it outlives the
    // save, since the copy is handed on.
    const QString folder = platform::TempFolder::makePrivateFolder();
    QString name = workbook.name();
    // A slash would make the name a subfolder, so a workbook named a/b is saved as a_b.xlsx, and
    // an empty name becomes Book.xlsx.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path = folder + QLatin1Char('/') + (name.isEmpty() ? QStringLiteral("Book") : name) +
                         QStringLiteral(".xlsx");
    // No progress callback is given, so this copy cannot be cancelled.
    SaveXlsx(workbook, path);
    return path;
}

void SaveCsv(const Sheet& sheet, const QString& path, const SaveProgress& progress, CsvRows rows) {
    platform::ReplacingFile file(path);
    const CellStore& cells = sheet.cells();
    // The buffer starts with the mark the header describes, so the mark is written before any row.
    std::string out = "\xEF\xBB\xBF";
    constexpr std::size_t FlushBytes = std::size_t{1} << 20;
    ProgressCounter counter(progress, cells.rowCount());
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        // Padded rows run to the sheet's column count, and AsStored rows to cellsInRow: in a
        // 5-column sheet, a row with 2 cells ends after its second field instead of carrying three
        // empty ones.
        const int columns = rows == CsvRows::Padded ? cells.columnCount() : cells.cellsInRow(row);
        for (int column = 0; column < columns; ++column) {
            if (column > 0) {
                out += ',';
            }
            csv::AppendCsvField(out, cells.text(row, column));
        }
        out += "\r\n";
        // A cancel throws here, before commit, so the file at the path is not replaced.
        counter.rowDone();
        // Writes whenever the buffer reaches 1 << 20 bytes, so memory stays near that size however
        // large the sheet; the remainder is written after the loop, and then commit replaces the
        // path.
        if (out.size() >= FlushBytes) {
            file.write(out.data(), static_cast<qint64>(out.size()));
            out.clear();
        }
    }
    file.write(out.data(), static_cast<qint64>(out.size()));
    file.commit();
}

}  // namespace quillbrook::workbook
