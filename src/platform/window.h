#pragma once

#include <QString>

namespace quillbrook::platform {

/// Values of the main window's pointer.
namespace MousePointer {
inline constexpr int Default = 0;
inline constexpr int Arrow = 1;
inline constexpr int Hourglass = 11;  ///< the busy state
inline constexpr int Custom = 99;
}  // namespace MousePointer

/// The ordered list of files to import. Positions run from 1 to count(); 0 means "no entry".
class FileList {
public:
    virtual ~FileList() = default;
    virtual void add(const QString& path) = 0;
    virtual void remove(int position) = 0;
    virtual void clear() = 0;
    virtual int count() const = 0;
    virtual QString item(int position) const = 0;
    /// The selected entry's position, or 0 when none is selected.
    virtual int selectedPosition() const = 0;
    /// True when an entry's text equals path exactly (letter case counts).
    bool isInList(const QString& path) const;
};

/// What the rows of an import become beyond the mode: the window's table options, the batch command's flags.
struct TableOptions {
    bool headerOnce = false;    ///< one-sheet mode: a file's first row equal to the first file's is left out
    bool sourceColumn = false;  ///< a first column names each row's file, "Source" in a header row
};

/// The main window as the commands see it.
class MainWindow {
public:
    virtual ~MainWindow() = default;
    virtual FileList& fileList() = 0;
    /// BusyState: true while an import or a folder scan works. The window shows it as the hourglass
    /// pointer (MousePointer::Hourglass), and leaving it restores the default pointer.
    virtual bool isBusy() const = 0;
    virtual void setBusy(bool busy) = 0;
    /// Progress in 0..100; the bar shows the rounded value.
    virtual void setProgressValue(double value) = 0;
    /// The bar's text, shown literally.
    virtual void setProgressText(const QString& text) = 0;
    /// True when the rows of all files go to one sheet (Option1 selected), false for a sheet per file.
    virtual bool isOneSheetMode() const = 0;
    /// The table options the user has ticked; none by default.
    virtual TableOptions tableOptions() const { return {}; }
};

}  // namespace quillbrook::platform
