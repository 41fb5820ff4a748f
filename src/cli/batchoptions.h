#pragma once

#include "import/importrun.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quillbrook::cli {

/// The command line of quillbrook-import.
struct BatchOptions {
    std::optional<import::ImportMode> mode;  ///< none until --one-sheet or --separate-sheets
    QString output;                          ///< .xlsx, .csv for the active sheet, or "-" (standard output)
    QString extension = QStringLiteral("csv");  ///< what folders are searched for; "*" takes every file
    QString encoding;           ///< for files without a mark that are not UTF-8; empty for Windows-1252
    bool headerOnce = false;    ///< one-sheet mode: a first row equal to the first file's is left out
    bool sourceColumn = false;  ///< a first column naming each row's file
    char delimiter = 0;         ///< every file's delimiter, or 0 (auto) to decide each file's own
    bool verbose = false;       ///< diagnostics name the handler and line as well
    bool list = false;          ///< print the collected paths and import nothing
    bool help = false;
    QStringList paths;  ///< files and folders, in the order given
};

/// The outcome of parsing: the options, or the reason the command line is wrong.
struct BatchParse {
    BatchOptions options;
    QString error;  ///< empty when the command line is usable
};

/// The output that stands for standard output.
inline constexpr auto StandardOutput = "-";

/**
 * Parses the arguments after the program name. A mode and -o are required unless --list is given;
 * --help wins over everything else. "--" ends the options, so a path may start with "-". --encoding must
 * name an encoding Qt's converter knows; --delimiter takes one ASCII character, "tab" or "auto";
 * --header-once, "-o -" and a .csv output need --one-sheet.
 */
BatchParse ParseBatchArguments(const QStringList& arguments);

/// The --help text.
QString BatchUsageText();

}  // namespace quillbrook::cli
