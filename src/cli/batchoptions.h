#pragma once

#include <QString>
#include <QStringList>

namespace quillbrook::cli {

enum class ImportMode { Unset, OneSheet, SeparateSheets };

/// The command line of quillbrook-import.
struct BatchOptions {
    ImportMode mode = ImportMode::Unset;
    QString output;                             ///< .xlsx, or .csv for the active sheet
    QString extension = QStringLiteral("csv");  ///< what folders are searched for; "*" takes every file
    bool list = false;                          ///< print the collected paths and import nothing
    bool help = false;
    QStringList paths;  ///< files and folders, in the order given
};

/// The outcome of parsing: the options, or the reason the command line is wrong.
struct BatchParse {
    BatchOptions options;
    QString error;  ///< empty when the command line is usable
};

/**
 * Parses the arguments after the program name. A mode and -o are required unless --list is given;
 * --help wins over everything else. "--" ends the options, so a path may start with "-".
 */
BatchParse ParseBatchArguments(const QStringList& arguments);

/// The --help text.
QString BatchUsageText();

}  // namespace quillbrook::cli
