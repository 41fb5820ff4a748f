#pragma once

#include "platform/tempfolder.h"
#include "text/compressedinput.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillbrook::import {

/**
 * One thing an import reads: a listed file as it is, a listed gzip file as the file it compresses, or one
 * member of a listed zip archive as if it had been listed itself. The list may hold archives from any of its
 * sources (the open-file dialog, a folder scan, a drop, the batch command), so they are expanded here, when
 * the run reaches them.
 */
struct ImportInput {
    QString listed;                         ///< the path as listed
    std::optional<text::ZipMember> member;  ///< set for a member of the listed archive

    /// How failures, the progress text and the source column name it: the listed path, or
    /// "archive/member".
    QString shownPath() const;
    /// The name its sheet and its temporary copy are named after: the listed file's name without ".gz", or
    /// the member's own file name without its folders.
    QString fileName() const;
};

/**
 * What a listed path stands for: itself, or for a zip archive its members whose names match the search
 * pattern of extension (as the folder command's answer: "csv", "*"), in archive order. Throws a failure
 * naming the archive when it cannot be read, or when no member matches.
 */
std::vector<ImportInput> InputsOfListedPath(const QString& path, const QString& extension);

/// The failure text of an archive without a member to import.
QString NoMatchingMembersText(const QString& pattern);

/**
 * An input as a plain file that the normaliser can read: the listed file itself, or the uncompressed bytes
 * streamed into the run's temporary folder, so the encoding rule sees them as it sees any file. The copy is
 * removed when this object goes. Throws a failure naming the input when the bytes cannot be read or written;
 * nothing of a damaged input is then kept.
 */
class ReadableInput final {
public:
    ReadableInput(const ImportInput& input, platform::TempFolder& temp);
    ~ReadableInput();
    ReadableInput(const ReadableInput&) = delete;
    ReadableInput& operator=(const ReadableInput&) = delete;

    const QString& path() const { return m_path; }

private:
    QString m_path;
    bool m_unpacked = false;
};

}  // namespace quillbrook::import
