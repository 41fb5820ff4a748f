#pragma once

#include <QString>
#include <QStringList>

namespace quillbrook::platform {
struct Ports;
}

namespace quillbrook::ui {

/// The most characters one selection of the open-file dialog may take, in the folder-NUL-names form.
inline constexpr int MaxFileSize = 30000;

QString AddFilesDialogTitle();
/// The dialog's filters in order; the first is preselected.
QStringList AddFilesFilters();
/// The notice for a selection longer than MaxFileSize.
QString TooManyFilesText();

/**
 * The length of a selection as the dialog's result buffer held it: one file as its full path; several as
 * the folder, then a NUL and a bare name per file.
 */
qsizetype SelectionLength(const QStringList& paths);

/// Line labels of PushButton1_Click that the error box reports.
namespace AddFilesLine {
inline constexpr int PickFiles = 100;
inline constexpr int AddOne = 102;
inline constexpr int AddEach = 104;
}  // namespace AddFilesLine

/// "Add CSV File(s)": appends the chosen files to the list in the dialog's order.
void PushButton1_Click(platform::Ports& ports);

}  // namespace quillbrook::ui
