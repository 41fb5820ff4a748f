#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QUrl>

namespace quillbrook::base {

/**
 * Paths between the kernel and QString. Linux file names are bytes that need not be UTF-8 (an old archive may
 * hold Latin-1 names), so every path crosses here and nowhere else, losing nothing:
 *
 * - DecodePath reads valid UTF-8 as such and maps each byte that is not part of valid UTF-8 to the reserved
 *   code U+DC80 + (byte - 0x80), a lone low surrogate that no valid text holds.
 * - EncodePath writes UTF-8 and turns each reserved code back into its byte, so
 *   EncodePath(DecodePath(bytes)) == bytes for every byte string.
 * - ShownPath is the form for people (messages, sheet names): each reserved code shows as U+FFFD.
 *
 * Typical use: `::open(EncodePath(path).constData(), ...)`; `DecodePath(entry->d_name)`.
 * A lone surrogate outside the reserved range cannot come from a decoded path; EncodePath writes U+FFFD for
 * it.
 */
QByteArray EncodePath(QStringView path);

/// EncodePath(path).size() without building the bytes: the length the kernel measures against its limits.
qsizetype EncodedPathLength(QStringView path);

/// The QString for a path the kernel gave; see EncodePath.
QString DecodePath(QByteArrayView native);

/// The file: address of a local path, its bytes percent-encoded, so that a name that is not UTF-8 survives.
QUrl FileUrl(const QString& path);

/// The path of a file: address byte for byte (its percent-escapes are the name's own bytes). The host is
/// not looked at; the caller decides which hosts are local.
QString PathOfFileUrl(const QUrl& url);

/// The path as shown to a person or used as a name: reserved codes (and any other lone surrogate) as U+FFFD.
QString ShownPath(QStringView path);

}  // namespace quillbrook::base
