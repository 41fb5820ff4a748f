#pragma once

#include <QChar>
#include <QString>

namespace quillbrook::base {

/**
 * The path normaliser applied to paths a command joins from a folder and a name: each pair of adjacent
 * separators becomes one, left to right without overlap (a run of n becomes ceil(n / 2)).
 * With "\" a path that starts with separators keeps exactly two (a network prefix); with "/" a leading run
 * becomes one "/", since POSIX has no network prefix. Other characters, backslashes on Linux included, stay.
 */
QString CollapseBackslashes(const QString& path, QChar separator = QLatin1Char('/'));

/// The path without trailing "/" separators; "/" itself stays.
QString WithoutTrailingSeparators(QString path);

}  // namespace quillbrook::base
