#include "batchoptions.h"

namespace quillbrook::cli {

namespace {

bool IsOutputKind(const QString& path) {
    return path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive) ||
           path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive);
}

/// Takes the value of an option given as "--name VALUE" or "--name=VALUE"; sets error when it is missing.
QString TakeValue(const QStringList& arguments, qsizetype& index, const QString& name, QString& error) {
    const QString& argument = arguments[index];
    if (argument.size() > name.size() && argument.startsWith(name + QLatin1Char('='))) {
        return argument.mid(name.size() + 1);
    }
    if (index + 1 >= arguments.size()) {
        error = name + QStringLiteral(" needs a value");
        return QString();
    }
    return arguments[++index];
}

bool IsOption(const QString& argument, const QString& name) {
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

QString CheckComplete(const BatchOptions& options) {
    if (options.paths.isEmpty()) {
        return QStringLiteral("no PATH given");
    }
    if (options.extension.isEmpty()) {
        return QStringLiteral("--ext needs a value");
    }
    if (options.list) {
        return QString();
    }
    if (options.mode == ImportMode::Unset) {
        return QStringLiteral("choose --one-sheet or --separate-sheets");
    }
    if (options.output.isEmpty()) {
        return QStringLiteral("-o OUTPUT is required");
    }
    if (!IsOutputKind(options.output)) {
        return QStringLiteral("OUTPUT must end with .xlsx or .csv: ") + options.output;
    }
    return QString();
}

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

BatchParse ParseBatchArguments(const QStringList& arguments) {
    BatchParse parse;
    if (AsksForHelp(arguments)) {
        parse.options.help = true;
        return parse;
    }
    BatchOptions& options = parse.options;
    bool outputSeen = false;
    bool optionsEnded = false;
    for (qsizetype index = 0; index < arguments.size() && parse.error.isEmpty(); ++index) {
        const QString& argument = arguments[index];
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) || argument == QStringLiteral("-")) {
            options.paths << argument;
        } else if (argument == QStringLiteral("--")) {
            optionsEnded = true;
        } else if (argument == QStringLiteral("--one-sheet") ||
                   argument == QStringLiteral("--separate-sheets")) {
            const ImportMode mode =
                argument == QStringLiteral("--one-sheet") ? ImportMode::OneSheet : ImportMode::SeparateSheets;
            if (options.mode != ImportMode::Unset && options.mode != mode) {
                parse.error = QStringLiteral("--one-sheet and --separate-sheets exclude each other");
            }
            options.mode = mode;
        } else if (argument == QStringLiteral("-o") || IsOption(argument, QStringLiteral("--output"))) {
            const QString name = argument == QStringLiteral("-o") ? argument : QStringLiteral("--output");
            const QString value = TakeValue(arguments, index, name, parse.error);
            if (outputSeen && parse.error.isEmpty()) {
                parse.error = QStringLiteral("-o given twice");
            }
            outputSeen = true;
            options.output = value;
        } else if (IsOption(argument, QStringLiteral("--ext"))) {
            options.extension = TakeValue(arguments, index, QStringLiteral("--ext"), parse.error);
        } else if (argument == QStringLiteral("--list")) {
            options.list = true;
        } else {
            parse.error = QStringLiteral("unknown option ") + argument;
        }
    }
    if (parse.error.isEmpty()) {
        parse.error = CheckComplete(options);
    }
    return parse;
}

QString BatchUsageText() {
    return QStringLiteral(
        "Usage: quillbrook-import (--one-sheet | --separate-sheets) -o OUTPUT [--ext EXT] [--list] PATH...\n"
        "Imports CSV files into one workbook, in the order given. A folder stands for every file with the\n"
        "extension EXT in it and below it (names starting with \"~\" and writable hidden files left out).\n"
        "\n"
        "  --one-sheet        the rows of all files, one file after another, on one sheet\n"
        "  --separate-sheets  a sheet per file, named after the file\n"
        "  -o OUTPUT          the workbook to write: .xlsx, or .csv for the active sheet (UTF-8)\n"
        "  --ext EXT          the extension folders are searched for (default csv; * for every file)\n"
        "  --list             print the collected paths, one a line, and import nothing\n"
        "  --help             show this text\n"
        "\n"
        "Each file is read by its byte-order mark (UTF-8, UTF-16, UTF-32), else as UTF-8 when valid, else\n"
        "as Windows-1252. Errors are written to standard error, one a line.\n"
        "Exit status: 0 all imported, 1 some file failed (the others were imported), 2 wrong command "
        "line.\n");
}

}  // namespace quillbrook::cli
