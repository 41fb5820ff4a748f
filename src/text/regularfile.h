#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace quillbrook::text {

/// A source of bytes read from its start to its end.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    /// Up to size bytes; 0 only at the end.
    virtual qsizetype read(char* into, qsizetype size) = 0;
    /// Starts again from the first byte.
    virtual void rewind() = 0;
};

/// Bytes held in memory, handed out in blocks of at most blockBytes (so tests can cut them anywhere).
class MemoryBytes final : public ByteSource {
public:
    explicit MemoryBytes(QByteArrayView bytes, qsizetype blockBytes = qsizetype{1} << 20)
        : m_bytes(bytes), m_blockBytes(blockBytes > 0 ? blockBytes : 1) {}
    qsizetype read(char* into, qsizetype size) override;
    void rewind() override { m_position = 0; }

private:
    QByteArrayView m_bytes;
    qsizetype m_blockBytes;
    qsizetype m_position = 0;
};

/**
 * One regular file open for reading: every reading of a text file goes through here.
 *
 * Anything else is refused before it is opened and again once it is (so a file swapped in between is
 * caught), and opening never waits: a FIFO, a device, a socket or a folder fails at once. Failures carry the
 * path and the platform's own text, numbered as Failure::fromErrno does; what is not a regular file is 75
 * with NotRegularFileText.
 */
class RegularFile final : public ByteSource {
public:
    explicit RegularFile(const QString& path);
    ~RegularFile() override;
    RegularFile(const RegularFile&) = delete;
    RegularFile& operator=(const RegularFile&) = delete;

    qsizetype read(char* into, qsizetype size) override;
    void rewind() override;
    const QString& path() const { return m_path; }

private:
    QString m_path;
    int m_descriptor = -1;
};

/// The failure text for a path that is there but not a regular file, naming what it is instead (the file as
/// ShownPath shows it).
QString NotRegularFileText(const QString& path, const QString& kind);

/// Reads a whole regular file (see RegularFile for what is refused).
QByteArray ReadWholeFile(const QString& path);

/// Reads until size bytes have come or the source has ended; returns how many came.
qsizetype ReadFully(ByteSource& source, char* into, qsizetype size);

}  // namespace quillbrook::text
