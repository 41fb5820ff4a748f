#pragma once

#include <QByteArray>
#include <QString>

namespace quillbrook::testing {

/// Writes the bytes to path exactly, making missing parent folders; a failure fails the running test.
/// @return path, so a test can list or open what it just wrote.
QString WriteTestFile(const QString& path, const QByteArray& bytes);

/// The bytes of the file at path, or "(unreadable)" so that a comparison names what went wrong.
QByteArray ReadTestFile(const QString& path);

}  // namespace quillbrook::testing
