#pragma once

#include "platform/ports.h"

#include <QCursor>
#include <QString>

namespace quillbrook::ui {
class Form1;
}

namespace quillbrook::app {

/// The product name: the window caption and the source of the ApplicationTitle.
inline constexpr auto ProductName = "Quillbrook";
/// The maker's home page, visited now and then at start-up.
inline constexpr auto HomePageAddress = "https://quillbrook.org";

/**
 * The title rule: cut before the last space until at most 40 characters remain, always cutting once.
 * A name without a space has nothing to cut and is the title whole (cut to 40 characters when longer), so
 * the one-word product name "Quillbrook" is also the title.
 */
QString TitleFromProductName(const QString& productName);

/// "True"/"False" in any letter case, or a number (0 false, anything else true); throws Failure
/// ("Type mismatch", 13) for any other text.
bool ReadTruthValue(const QString& text);

/// Loads a pointer image (.cur or .ico); a .cur file's own hot spot is kept. Throws Failure when the file
/// cannot be read or holds no image.
QCursor LoadPointerImage(const QString& path);

/// The optional skin: program folder + "/x/o.cjs", a Qt style sheet, after turning the window, its frame and
/// its options button-face coloured. Without the file nothing changes. Throws Failure when it cannot be read.
void ApplySkin(ui::Form1& form, const QString& programFolder);

/// Line labels of Form_Load that the error box reports.
namespace StartupLine {
inline constexpr int Skin = 100;
inline constexpr int PointerTest = 104;
inline constexpr int PointerImage = 106;
inline constexpr int HomePageAndSamples = 108;
inline constexpr int Title = 126;
inline constexpr int ColumnHeader = 128;
inline constexpr int ColumnWidth = 130;
inline constexpr int Option1 = 132;
inline constexpr int Option2 = 134;
inline constexpr int SpreadsheetCheck = 136;
}  // namespace StartupLine

/**
 * Start-up, run while the window is still hidden: skin, pointer image, the home-page visit, the sample-file
 * record, caption and title, the list's column, the restored import mode, and last the check that a
 * spreadsheet instance can be made. Each failing step is reported and start-up goes on.
 * @return false when the program must end without showing the window.
 */
bool Form_Load(ui::Form1& form, platform::Ports& ports, const QString& programFolder);

}  // namespace quillbrook::app
