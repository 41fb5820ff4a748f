#include "workbookfile.h"

#include "celltyping.h"
#include "workbook.h"

#include "platform/csvfield.h"
#include "platform/failure.h"
#include "platform/nativepath.h"
#include "platform/replacingfile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <charconv>
#include <map>
#include <string>

namespace quillbrook::workbook {

namespace {

using platform::Failure;

/// Every libxlsxwriter error becomes a Failure here, with the library's own text.
Failure xlsxFailure(lxw_error error, const QString& path) {
    return Failure(platform::FailureNumber::PathFileAccess,
                   QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(error))));
}

void check(lxw_error error, const QString& path) {
    if (error != LXW_NO_ERROR) {
        throw xlsxFailure(error, path);
    }
}

/// Owns the libxlsxwriter workbook; closes it unchecked only when an error is already on its way.
class XlsxDocument final {
public:
    explicit XlsxDocument(const QString& path) : m_path(path) {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        options.use_zip64 = LXW_TRUE;
        m_workbook = workbook_new_opt(platform::EncodePath(path).constData(), &options);
        if (m_workbook == nullptr) {
            throw Failure(platform::FailureNumber::PathFileAccess,
                          QStringLiteral("%1: the workbook could not be created.").arg(path));
        }
    }
    ~XlsxDocument() {
        if (m_workbook != nullptr) {
            workbook_close(m_workbook);
        }
    }
    XlsxDocument(const XlsxDocument&) = delete;
    XlsxDocument& operator=(const XlsxDocument&) = delete;

    lxw_workbook* get() const { return m_workbook; }

    /// Writes the file; this is where most write errors surface, so its result is always checked.
    void close() {
        lxw_workbook* workbook = std::exchange(m_workbook, nullptr);
        check(workbook_close(workbook), m_path);
    }

    lxw_format* numberFormat(int decimals) {
        auto& format = m_numberFormats[decimals];
        if (format == nullptr) {
            format = workbook_add_format(m_workbook);
            const std::string pattern = decimals == 0 ? std::string("0") : "0." + std::string(decimals, '0');
            format_set_num_format(format, pattern.c_str());
        }
        return format;
    }

    lxw_format* dateFormat() {
        if (m_dateFormat == nullptr) {
            m_dateFormat = workbook_add_format(m_workbook);
            format_set_num_format(m_dateFormat, "yyyy-mm-dd");
        }
        return m_dateFormat;
    }

private:
    QString m_path;
    lxw_workbook* m_workbook = nullptr;
    std::map<int, lxw_format*> m_numberFormats;
    lxw_format* m_dateFormat = nullptr;
};

bool isHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

/// Whether the text at `at` reads like the file format's character escape "_xHHHH_".
bool looksLikeEscape(std::string_view text, std::size_t at) {
    if (text.size() - at < 7 || text[at] != '_' || text[at + 1] != 'x' || text[at + 6] != '_') {
        return false;
    }
    return isHexDigit(text[at + 2]) && isHexDigit(text[at + 3]) && isHexDigit(text[at + 4]) &&
           isHexDigit(text[at + 5]);
}

/**
 * The text as libxlsxwriter takes it: a C string. Control characters are escaped by the library as "_xHHHH_";
 * NUL, which would end the C string, is escaped here the same way, and text that merely looks like such an
 * escape gets its underscore escaped ("_x005F_"), so a spreadsheet shows it as it was.
 */
const char* cString(std::string_view text, std::string& buffer) {
    buffer.clear();
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] == '\0') {
            buffer += "_x0000_";
        } else if (looksLikeEscape(text, at)) {
            buffer += "_x005F_";
        } else {
            buffer += text[at];
        }
    }
    return buffer.c_str();
}

void writeSheet(XlsxDocument& document, const Sheet& sheet, const QString& path) {
    lxw_worksheet* worksheet = workbook_add_worksheet(document.get(), sheet.name().toUtf8().constData());
    if (worksheet == nullptr) {
        throw Failure(platform::FailureNumber::ApplicationDefined,
                      QStringLiteral("%1: the sheet name '%2' was refused.").arg(path, sheet.name()));
    }
    const CellStore& cells = sheet.cells();
    std::string buffer;
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        const auto rowIndex = static_cast<lxw_row_t>(row);
        const int columns = cells.cellsInRow(row);
        for (int column = 0; column < columns; ++column) {
            const auto columnIndex = static_cast<lxw_col_t>(column);
            const std::string_view text = cells.text(row, column);
            switch (cells.kind(row, column)) {
                case CellKind::Empty:
                    break;
                case CellKind::Number: {
                    double value = 0;
                    std::from_chars(text.data(), text.data() + text.size(), value);
                    check(worksheet_write_number(worksheet, rowIndex, columnIndex, value,
                                                 document.numberFormat(NumberDecimals(text))),
                          path);
                    break;
                }
                case CellKind::Date: {
                    const IsoDate date = ParseIsoDate(text);
                    lxw_datetime datetime{date.year, date.month, date.day, 0, 0, 0.0};
                    check(worksheet_write_datetime(worksheet, rowIndex, columnIndex, &datetime,
                                                   document.dateFormat()),
                          path);
                    break;
                }
                case CellKind::Text:
                    check(worksheet_write_string(worksheet, rowIndex, columnIndex, cString(text, buffer),
                                                 nullptr),
                          path);
                    break;
            }
        }
    }
}

}  // namespace

void SaveWorkbookAs(const Workbook& workbook, const QString& path) {
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        SaveXlsx(workbook, path);
    } else if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0) {
        SaveCsv(workbook.activeSheet(), path);
    } else {
        throw Failure(platform::FailureNumber::ApplicationDefined,
                      QStringLiteral("%1: a workbook is saved as .xlsx or as .csv.").arg(path));
    }
}

void SaveXlsx(const Workbook& workbook, const QString& path) {
    platform::ReplacingFile temporary(path);
    {
        XlsxDocument document(temporary.path());
        for (int index = 0; index < workbook.sheetCount(); ++index) {
            writeSheet(document, workbook.sheet(index), path);
        }
        document.close();
    }
    temporary.commit();
}

QString SaveTemporaryCopy(const Workbook& workbook) {
    QTemporaryDir folder(QDir::temp().filePath(QStringLiteral("quillbrook-XXXXXX")));
    if (!folder.isValid()) {
        throw Failure(platform::FailureNumber::PathFileAccess,
                      QStringLiteral("%1: %2").arg(QDir::tempPath(), folder.errorString()));
    }
    folder.setAutoRemove(false);
    QString name = workbook.name();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString path =
        folder.filePath((name.isEmpty() ? QStringLiteral("Book") : name) + QStringLiteral(".xlsx"));
    SaveXlsx(workbook, path);
    return path;
}

void SaveCsv(const Sheet& sheet, const QString& path) {
    platform::ReplacingFile file(path);
    const CellStore& cells = sheet.cells();
    std::string out = "\xEF\xBB\xBF";
    constexpr std::size_t FlushBytes = std::size_t{1} << 20;
    for (qint64 row = 0; row < cells.rowCount(); ++row) {
        for (int column = 0; column < cells.columnCount(); ++column) {
            if (column > 0) {
                out += ',';
            }
            platform::AppendCsvField(out, cells.text(row, column));
        }
        out += "\r\n";
        if (out.size() >= FlushBytes) {
            file.write(out.data(), static_cast<qint64>(out.size()));
            out.clear();
        }
    }
    file.write(out.data(), static_cast<qint64>(out.size()));
    file.commit();
}

}  // namespace quillbrook::workbook
