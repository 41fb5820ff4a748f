#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillbrook::platform {

/// How Workbooks.Open reads a CSV file, beyond its name.
struct OpenOptions {
    char delimiter = 0;  ///< the delimiter, or 0 to decide it from the file's first rows
    /// The header rows, 0-based and ascending, which do not decide what kind of values a column holds;
    /// nullopt to let the component recognise a first row that is one.
    std::optional<std::vector<qint64>> headerRows;
};

/// Told how many rows of `total` are written, now and then during a save; returning false cancels the save.
using SaveProgress = std::function<bool(qint64 done, qint64 total)>;

/**
 * One spreadsheet application instance, as the automation object model offers it. Calls address the active
 * workbook and its active sheet the way the object model's paths do (ActiveWorkbook.ActiveSheet...).
 * Every failing call throws Failure with the component's own description.
 */
class ExcelApplication {
public:
    virtual ~ExcelApplication() = default;

    /// The application's default member: "Microsoft Excel" for a live instance.
    virtual QString defaultMember() const = 0;
    virtual void setDisplayAlerts(bool on) = 0;
    virtual void setVisible(bool on) = 0;
    /// Closes the instance and its windows without asking; a copied block stays pasteable.
    virtual void quit() = 0;

    /// Workbooks.Open(fileName): the CSV file becomes the active workbook. When the file does not fit the
    /// sheet's limits, what fits is loaded and then a Failure names what was left out.
    virtual void openWorkbook(const QString& fileName, const OpenOptions& options = {}) = 0;
    /// Workbooks.Add: a new blank workbook ("Sheet1") becomes the active workbook.
    virtual void addWorkbook() = 0;
    /// ActiveWorkbook.SaveAs: .xlsx, or the active sheet as UTF-8 .csv.
    virtual void saveActiveWorkbookAs(const QString& fileName) = 0;
    /// The same, telling `progress` how far it is; a cancelled save throws and leaves any file as it was.
    virtual void saveActiveWorkbookWithProgress(const QString& fileName, const SaveProgress& progress) {
        static_cast<void>(progress);
        saveActiveWorkbookAs(fileName);
    }

    /// The active sheet as UTF-8 CSV, every row with its own fields only (not padded to the widest row), for
    /// a program reading a stream; a spreadsheet's own .csv save pads them.
    virtual void saveActiveSheetRows(const QString& fileName, const SaveProgress& progress) {
        saveActiveWorkbookWithProgress(fileName, progress);
    }

    /// ActiveWorkbook.Sheets.Add: a new sheet after the active one, made active.
    virtual void addSheet() = 0;
    /// ActiveWorkbook.Sheets(index).Delete, index from 1; throws Failure for the only sheet.
    virtual void deleteSheet(int index) = 0;
    /// ActiveWorkbook.Sheets.Count.
    virtual int sheetCount() const = 0;
    /// ActiveWorkbook.Sheets(index).Name, index from 1.
    virtual QString sheetName(int index) const = 0;
    /// The name of the active workbook's sheet named `name` without regard to letter case, one with exactly
    /// that name first; none when no sheet matches. A workbook that keeps its names indexed answers at once.
    virtual std::optional<QString> sheetNameMatching(const QString& name) const {
        std::optional<QString> match;
        const int total = sheetCount();
        for (int index = 1; index <= total; ++index) {
            const QString other = sheetName(index);
            if (other == name) {
                return other;
            }
            if (!match && other.compare(name, Qt::CaseInsensitive) == 0) {
                match = other;
            }
        }
        return match;
    }
    /// ActiveWorkbook.ActiveSheet.Name = name; throws Failure on a refused name.
    virtual void setActiveSheetName(const QString& name) = 0;

    /// ActiveWorkbook.ActiveSheet.UsedRange.Copy onto the component's own clipboard.
    virtual void copyUsedRange() = 0;
    /// ActiveWorkbook.ActiveSheet.Paste at the active cell.
    virtual void paste() = 0;
    /// ActiveWorkbook.ActiveSheet.Range(address).Select.
    virtual void selectRange(const QString& address) = 0;
    /// Makes the active sheet a table to filter: its first row frozen, filter buttons over its used range
    /// (Excel's FreezePanes below row 1 and Range.AutoFilter). Does nothing where the component cannot.
    virtual void makeActiveSheetATable() {}
};

/// Creating and finding instances ("Excel.Application").
class ExcelAutomation {
public:
    virtual ~ExcelAutomation() = default;
    /// A new, independent, invisible instance. Throws Failure when none can be made.
    virtual std::shared_ptr<ExcelApplication> create() = 0;
    /// The earliest created instance that has not quit. Throws Failure when none runs.
    virtual std::shared_ptr<ExcelApplication> attach() = 0;
};

}  // namespace quillbrook::platform
