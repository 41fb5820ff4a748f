#pragma once

#include "text/regularfile.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace quillbrook::text {

/**
 * Compressed inputs: a gzip file read as the file it compresses, and the members of a zip archive, each
 * read as a file of its own. Both are byte sources, so the encoding rule and the decoder see the
 * uncompressed bytes exactly as they see a plain file's.
 *
 * Typical use:
 *     GzipBytes bytes(path);
 *     const DecidedEncoding encoding = DecideEncoding(bytes, EncodingRule::MarkElseUtf8WhenValid);
 *
 *     for (const ZipMember& member : ListZipMembers(archive)) { ZipMemberBytes bytes(archive, member); ... }
 *
 * Failures are base::Failure about the file (number 75): the gzip file, or "archive/member" for a member,
 * with zlib's or minizip's own text for a damaged stream.
 */

/// How a listed path is read, by its extension (letter case ignored).
enum class Compression {
    None,
    Gzip,  ///< ".gz": the file it compresses
    Zip,   ///< ".zip": its members
};

Compression CompressionOf(const QString& path);

/// The name of the file a gzip file compresses: its name without ".gz".
QString NameWithoutGz(const QString& name);

/// A gzip file's uncompressed bytes, streamed through zlib; concatenated gzip members follow one another.
/// An empty file gives no bytes. A damaged or truncated stream throws when reading reaches it.
class GzipBytes final : public ByteSource {
public:
    explicit GzipBytes(const QString& path);
    ~GzipBytes() override;
    GzipBytes(const GzipBytes&) = delete;
    GzipBytes& operator=(const GzipBytes&) = delete;

    qsizetype read(char* into, qsizetype size) override;
    void rewind() override;

private:
    struct Stream;
    [[noreturn]] void fail(const QString& reason) const;
    bool fillInput();

    RegularFile m_file;
    std::unique_ptr<Stream> m_stream;
};

class ZipArchive;

/// One file inside a zip archive, in archive order.
struct ZipMember {
    QString name;              ///< its path inside the archive, folders included; bytes that are not UTF-8
                               ///< kept as the native path rule keeps them
    std::uint64_t offset = 0;  ///< where its entry starts in the central directory
};

/// The files of a zip archive in archive order; folder entries are left out. Throws a failure naming the
/// archive when it cannot be read as one.
std::vector<ZipMember> ListZipMembers(const QString& archive);

/// How a failure or a source column names a member: the archive's path, "/", the member's path.
QString ZipMemberPath(const QString& archive, const ZipMember& member);

/// The uncompressed bytes of one member. A damaged member (its data or its checksum) throws a failure
/// naming the archive and the member.
class ZipMemberBytes final : public ByteSource {
public:
    ZipMemberBytes(const QString& archive, const ZipMember& member);
    ~ZipMemberBytes() override;
    ZipMemberBytes(const ZipMemberBytes&) = delete;
    ZipMemberBytes& operator=(const ZipMemberBytes&) = delete;

    qsizetype read(char* into, qsizetype size) override;
    void rewind() override;

private:
    [[noreturn]] void fail(const QString& reason) const;
    void open();

    QString m_path;  ///< ZipMemberPath, for failures
    QString m_archive;
    ZipMember m_member;
    std::unique_ptr<ZipArchive> m_zip;
    bool m_atEnd = false;
};

}  // namespace quillbrook::text
