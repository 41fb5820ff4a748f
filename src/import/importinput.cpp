/*
 * Turns a listed path into the inputs an import reads and makes each one readable as a plain file.
 * InputsOfListedPath expands a zip into one ImportInput per member whose last name part matches
 * the extension's pattern, and keeps any other path as a single input. ReadableInput uses an
 * uncompressed file where it lies; otherwise it copies the decompressed bytes into a temporary
 * file, which its destructor unlinks.
 */
#include "importinput.h"

#include "base/failure.h"
#include "base/nativepath.h"
#include "base/posixfile.h"
#include "base/wildcard.h"

#include <QByteArray>

#include <cerrno>
#include <memory>

#include <fcntl.h>
#include <unistd.h>

namespace quillbrook::import {

namespace {

// Unpacking copies in 1 MiB blocks, so memory use stays the same however large the input is.
constexpr qsizetype UnpackBlockBytes = qsizetype{1} << 20;

QString LastPart(const QString& path) {
    // lastIndexOf gives -1 when there is no slash, so + 1 makes the whole path the last part.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A member means a zip entry; every other compressed input is read through GzipBytes.
std::unique_ptr<text::ByteSource> OpenBytes(const ImportInput& input) {
    if (input.member) {
        return std::make_unique<text::ZipMemberBytes>(input.listed, *input.member);
    }
    return std::make_unique<text::GzipBytes>(input.listed);
}

/// Writes every byte of source to a new file at path (owner only), all or a failure.
void WriteAll(text::ByteSource& source, const QString& path) {
    // O_NOFOLLOW makes the open fail when the path is a symbolic link. O_TRUNC empties a file
    // already there. Mode 0600 applies only when the file is created.
    const int descriptor = base::OpenWithoutBlocking(AT_FDCWD, base::EncodePath(path).constData(),
                                                     O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0600);
    if (descriptor < 0) {
        throw base::Failure::fromErrno(errno, path);
    }
    QByteArray block(UnpackBlockBytes, Qt::Uninitialized);
    // On any failure the descriptor is closed before rethrowing, so a failed copy leaks no
    // descriptor.
    try {
        // The copy runs until the source returns no more bytes.
        for (qsizetype got = source.read(block.data(), block.size()); got > 0;
             got = source.read(block.data(), block.size())) {
            if (const int error =
                    base::WriteAll(descriptor, block.constData(), static_cast<std::size_t>(got))) {
                throw base::Failure::fromErrno(error, path);
            }
        }
    } catch (...) {
        ::close(descriptor);
        throw;
    }
    // A failing close is reported as well, since an earlier write error can surface only at close.
    if (::close(descriptor) != 0) {
        throw base::Failure::fromErrno(errno, path);
    }
}

}  // namespace

QString ImportInput::shownPath() const {
    // A zip member is shown together with its archive path.
    return member ? text::ZipMemberPath(listed, *member) : listed;
}

QString ImportInput::fileName() const {
    // A member is named by the last part of its own name, not by the archive's name.
    return member ? LastPart(member->name) : text::NameWithoutGz(LastPart(listed));
}

QString NoMatchingMembersText(const QString& pattern) {
    return QStringLiteral("no members match ") + pattern;
}

std::vector<ImportInput> InputsOfListedPath(const QString& path, const QString& extension) {
    if (text::CompressionOf(path) != text::Compression::Zip) {
        return {ImportInput{path, std::nullopt}};
    }
    // The pattern is matched against the last part of each member name, so folders inside the
    // archive do not affect the match.
    const base::WildcardPattern pattern(base::SearchPattern(extension));
    std::vector<ImportInput> inputs;
    for (const text::ZipMember& member : text::ListZipMembers(path)) {
        if (pattern.matches(LastPart(member.name))) {
            inputs.push_back(ImportInput{path, member});
        }
    }
    // A zip with no matching member is a failure, not an empty list.
    if (inputs.empty()) {
        throw base::Failure::aboutFile(path, NoMatchingMembersText(base::SearchPattern(extension)),
                                       base::FailureNumber::PathFileAccess);
    }
    return inputs;
}

ReadableInput::ReadableInput(const ImportInput& input, platform::TempFolder& temp) {
    // A plain, uncompressed path is read in place; nothing is written, and the destructor deletes
    // nothing.
    if (!input.member && text::CompressionOf(input.listed) == text::Compression::None) {
        m_path = input.listed;
        return;
    }
    const auto bytes = OpenBytes(input);
    m_path = temp.filePath(QStringLiteral(".unpacked"));
    m_unpacked = true;
    WriteAll(*bytes, m_path);
}

ReadableInput::~ReadableInput() {
    // Only an unpacked copy is removed, never the listed file, and the result of unlink is not
    // checked.
    if (m_unpacked) {
        ::unlink(base::EncodePath(m_path).constData());
    }
}

}  // namespace quillbrook::import
