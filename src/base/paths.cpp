/*
 * Tidies joined paths: CollapseBackslashes merges doubled separators, treating a leading run
 * apart, and WithoutTrailingSeparators strips trailing slashes.
 */
#include "base/paths.h"

namespace quillbrook::base {

namespace {

QString collapsePairs(QStringView path, QChar separator) {
    QString result;
    result.reserve(path.size());
    for (qsizetype i = 0; i < path.size(); ++i) {
        result.append(path[i]);
        // A separator that doubles the one just copied is skipped, so "a///b" gives "a//b".
        if (path[i] == separator && i + 1 < path.size() && path[i + 1] == separator) {
            ++i;
        }
    }
    return result;
}

}  // namespace

QString CollapseBackslashes(const QString& path, QChar separator) {
    if (!path.startsWith(separator)) {
        return collapsePairs(path, separator);
    }
    qsizetype firstOther = 0;
    while (firstOther < path.size() && path[firstOther] == separator) {
        ++firstOther;
    }
    // "///x" gives "/x" with "/", while a backslash run keeps two.
    const QString prefix = separator == QLatin1Char('\\') ? QStringLiteral("\\\\") : QString(separator);
    return prefix + collapsePairs(QStringView(path).mid(firstOther), separator);
}

QString WithoutTrailingSeparators(QString path) {
    while (path.size() > 1 && path.endsWith(QLatin1Char('/'))) {
        path.chop(1);
    }
    return path;
}

}  // namespace quillbrook::base
