#pragma once

#include "filesystem.h"

#include <QString>

#include <memory>

namespace quillbrook::platform {

/**
 * Opens an existing regular file as a text stream for reading (GetFile + OpenAsTextStream(ForReading)),
 * through the text input (text/textencoding.h, text/textdecoder.h).
 *
 * Ascii decodes Windows-1252 byte for byte. Unicode decodes by the file's own mark under the text-input rule
 * (UTF-32 LE/BE, UTF-16 LE/BE) and as UTF-16 LE without one. Utf8 decodes UTF-8 and skips a leading mark. A
 * mark is never part of the text; malformed input decodes to U+FFFD. Throws Failure when the file cannot be
 * opened (number 53 when there is no such file) or is not a regular file.
 */
std::unique_ptr<TextStream> OpenTextStreamForReading(const QString& path, TextFormat format);

/**
 * Opens a file as a text stream for writing (OpenTextFile(path, ForWriting or ForAppending, create = true)).
 *
 * ForWriting replaces any content, ForAppending adds to it; both create a missing file. Unicode writes UTF-16
 * LE and Utf8 writes UTF-8, each led by its mark when the file starts out empty; Unicode text that starts
 * with U+0000 is written as UTF-16 BE instead (FF FE 00 00 could read back as UTF-32), and appending follows
 * the file's mark. Ascii writes Windows-1252 with "?" for what it cannot hold. Text is buffered: close()
 * reports a failed flush as a Failure.
 */
std::unique_ptr<TextStream> OpenTextStreamForWriting(const QString& path, IoMode mode, TextFormat format);

}  // namespace quillbrook::platform
