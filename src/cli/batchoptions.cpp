/*
 * Turns the arguments after the program name into BatchOptions, or into the first reason they
 * cannot be used. ParseBatchArguments first looks for a help request, then walks the arguments
 * once, using TakeValue, DelimiterNamed and IsOption to read single options, and stops at the
 * first error. CheckComplete then checks the options as a whole. BatchUsageText holds the --help
 * text, which describes the same rules.
 */
#include "batchoptions.h"

#include "import/encoding.h"

namespace quillbrook::cli {

namespace {

using import::ImportMode;

// "-" or one of three extensions, compared without regard to case, so "OUT.XLSX" passes as well as
// "out.xlsx".
bool IsOutputKind(const QString& path) {
    return path == QLatin1String(StandardOutput) ||
           path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".ods"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

/// Takes the value of an option given as "--name VALUE" or "--name=VALUE"; sets error when it is missing.
QString TakeValue(const QStringList& arguments, qsizetype& index, const QString& name, QString& error) {
    // The attached form counts only when something may follow the "=": "--ext=tsv" gives "tsv" and
    // leaves index where it is. "--ext=" gives an empty value, which CheckComplete then rejects.
    const QString& argument = arguments[index];
    if (argument.size() > name.size() && argument.startsWith(name + QLatin1Char('='))) {
        return argument.mid(name.size() + 1);
    }
    // The option is the last argument, so there is no value to take: the error is set, an empty
    // string comes back and index does not move.
    if (index + 1 >= arguments.size()) {
        error = name + QStringLiteral(" needs a value");
        return QString();
    }
    // The next argument is taken even when it starts with "-", so "-o -" names standard output.
    // Moving index past it makes the caller's loop skip the value.
    return arguments[++index];
}

/// The delimiter an argument of --delimiter names: one ASCII character other than a quote or a line end,
/// "tab", or "auto" (0). Sets error when it names none.
char DelimiterNamed(const QString& value, QString& error) {
    // 0 is the value BatchOptions::delimiter uses for "decide each file's own".
    if (value == QStringLiteral("auto")) {
        return 0;
    }
    if (value == QStringLiteral("tab")) {
        return '\t';
    }
    // An empty value or one of two or more characters turns into '\0' and is rejected. The test
    // below lets through every single character up to 0x7E except the quote, CR and LF, including
    // control characters.
    const char16_t c = value.size() == 1 ? value.front().unicode() : u'\0';
    if (c == u'\0' || c > 0x7E || c == u'"' || c == u'\r' || c == u'\n') {
        error = QStringLiteral("--delimiter takes one character, tab or auto: ") + value;
        // The 0 that comes back is stored, but the error stops parsing, so it is never used as a
        // delimiter.
        return 0;
    }
    return static_cast<char>(c);
}

// Matches "--ext" and "--ext=..." but not a longer name such as "--extension", which falls through
// to "unknown option".
bool IsOption(const QString& argument, const QString& name) {
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

// Returns the first failed check as the message, or an empty string. The order of the checks
// decides which message a wrong line gets. The encoding is checked only when it was given, and
// --list skips the mode and output checks, so "--list DIR" is complete on its own.
QString CheckComplete(const BatchOptions& options) {
    if (options.paths.isEmpty()) {
        return QStringLiteral("no PATH given");
    }
    if (options.extension.isEmpty()) {
        return QStringLiteral("--ext needs a value");
    }
    if (!options.encoding.isNull() && !import::IsKnownEncoding(options.encoding)) {
        return QStringLiteral("unknown encoding '%1'").arg(options.encoding);
    }
    if (options.list) {
        return QString();
    }
    if (!options.mode) {
        return QStringLiteral("choose --one-sheet or --separate-sheets");
    }
    if (options.output.isEmpty()) {
        return QStringLiteral("-o OUTPUT is required");
    }
    if (!IsOutputKind(options.output)) {
        return QStringLiteral("OUTPUT must end with .xlsx, .ods or .csv, or be -: ") + options.output;
    }
    // mode is set by this point, so this branch means --separate-sheets.
    if (options.mode != ImportMode::OneSheet) {
        if (options.output == QLatin1String(StandardOutput)) {
            return QStringLiteral("-o - needs --one-sheet");
        }
        if (options.headerOnce) {
            return QStringLiteral("--header-once needs --one-sheet");
        }
        // A .csv file holds one sheet: the other files' sheets would be lost.
        if (options.output.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive)) {
            return QStringLiteral("--separate-sheets needs an .xlsx OUTPUT: ") + options.output;
        }
    }
    return QString();
}

// A "--" ends the search, so an argument after it named "--help" stays a path. Before "--", a help
// request wins even over an unknown option that comes earlier.
bool AsksForHelp(const QStringList& arguments) {
    for (const QString& argument : arguments) {
        if (argument == QStringLiteral("--")) {
            return false;
        }
        if (argument == QStringLiteral("--help") || argument == QStringLiteral("-h")) {
            return true;
        }
    }
    return false;
}

}  // namespace

// With help, nothing else is parsed and error stays empty. Otherwise the options are filled in
// order, and the line is checked as a whole only when no single argument was wrong.
BatchParse ParseBatchArguments(const QStringList& arguments) {
    BatchParse parse;
    if (AsksForHelp(arguments)) {
        parse.options.help = true;
        return parse;
    }
    BatchOptions& options = parse.options;
    bool outputSeen = false;
    bool optionsEnded = false;
    // The loop ends at the first error, so only the first problem on the line is reported.
    for (qsizetype index = 0; index < arguments.size() && parse.error.isEmpty(); ++index) {
        const QString& argument = arguments[index];
        // After "--" every argument is a path, even another "--". A lone "-" is also a path here,
        // not an option.
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            options.paths << argument;
        } else if (argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (argument == QStringLiteral("--one-sheet") ||
                   argument == QStringLiteral("--separate-sheets")) {
            const ImportMode mode =
                argument == QStringLiteral("--one-sheet") ? ImportMode::OneSheet : ImportMode::SeparateSheets;
            // Giving the same mode twice is allowed, but the opposite mode is an error. The mode
            // is still stored, but the error ends the loop.
            if (options.mode && options.mode != mode) {
                parse.error = QStringLiteral("--one-sheet and --separate-sheets exclude each other");
            }
            options.mode = mode;
        } else if (argument == QStringLiteral("-o") || IsOption(argument, QStringLiteral("--output"))) {
            const QString name = argument == QStringLiteral("-o") ? argument : QStringLiteral("--output");
            const QString value = TakeValue(arguments, index, name, parse.error);
            // A second -o is reported only when its value could be taken, so a missing value takes
            // priority as the message.
            if (outputSeen && parse.error.isEmpty()) {
                parse.error = QStringLiteral("-o given twice");
            }
            outputSeen = true;
            options.output = value;
        } else if (IsOption(argument, QStringLiteral("--ext"))) {
            // A later --ext replaces an earlier one without complaint, as do --encoding and
            // --delimiter.
            options.extension = TakeValue(arguments, index, QStringLiteral("--ext"), parse.error);
        } else if (IsOption(argument, QStringLiteral("--encoding"))) {
            options.encoding = TakeValue(arguments, index, QStringLiteral("--encoding"), parse.error);
        } else if (IsOption(argument, QStringLiteral("--delimiter"))) {
            const QString value = TakeValue(arguments, index, QStringLiteral("--delimiter"), parse.error);
            // The name is read only when a value was actually taken.
            if (parse.error.isEmpty()) {
                options.delimiter = DelimiterNamed(value, parse.error);
            }
        } else if (argument == QStringLiteral("--header-once")) {
            options.headerOnce = true;
        } else if (argument == QStringLiteral("--source-column")) {
            options.sourceColumn = true;
        } else if (argument == QStringLiteral("--verbose") || argument == QStringLiteral("-v")) {
            options.verbose = true;
        } else if (argument == QStringLiteral("--list")) {
            options.list = true;
        } else {
            parse.error = QStringLiteral("unknown option ") + argument;
        }
    }
    // CheckComplete would otherwise overwrite the first argument error with its own message.
    if (parse.error.isEmpty()) {
        parse.error = CheckComplete(options);
    }
    return parse;
}

QString BatchUsageText() {
    return QStringLiteral(
        "Usage: quillbrook-import (--one-sheet | --separate-sheets) -o OUTPUT [OPTION]... PATH...\n"
        "Imports CSV files into one workbook, in the order given. A folder stands for every file with the\n"
        "extension EXT in it and below it (names starting with \"~\" and writable hidden files left out).\n"
        "\n"
        "  --one-sheet        the rows of all files, one file after another, on one sheet\n"
        "  --separate-sheets  a sheet per file, named after the file\n"
        "  -o OUTPUT          the workbook to write: .xlsx, .ods (OpenDocument), or .csv for the one\n"
        "                     sheet (UTF-8); - writes the one sheet as CSV to standard output, each row\n"
        "                     its own fields\n"
        "  --ext EXT          the extension folders are searched for, and the members of a .zip taken\n"
        "                     (default csv; * for every file)\n"
        "  --encoding NAME    read files without a byte-order mark that are not UTF-8 in encoding NAME\n"
        "                     (windows-1251, iso-8859-2, shift_jis, gb18030...) instead of Windows-1252\n"
        "  --delimiter CHAR   split every file at CHAR (a character, or tab); auto, the default, takes\n"
        "                     each file's own from its first rows: comma, tab, semicolon or |\n"
        "  --header-once      with --one-sheet, leave out a file's first row when it equals the first\n"
        "                     file's first row\n"
        "  --source-column    put a first column \"Source\" holding each row's file; a file's first row\n"
        "                     is taken as its header row\n"
        "  --list             print the collected paths, one a line, and import nothing\n"
        "  -v, --verbose      name the step that failed in each error message\n"
        "  -h, --help         show this text\n"
        "\n"
        "Each file is read by its byte-order mark (UTF-8, UTF-16, UTF-32), else as UTF-8 when valid, else\n"
        "as Windows-1252 or the --encoding. Errors are written to standard error, one a line:\n"
        "\"quillbrook-import: FILE: what happened\".\n"
        "With --header-once or --source-column the files' rows form one table, with no empty row between\n"
        "files. When no file can be imported, OUTPUT is not written.\n"
        "Exit status: 0 all imported, 1 some file failed (the others were imported), 2 wrong command "
        "line.\n");
}

}  // namespace quillbrook::cli
