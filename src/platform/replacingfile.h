#pragma once

#include <QString>

namespace quillbrook::platform {

/**
 * A file written beside its target under a temporary name (".NAME.XXXXXX" in the target's folder) and
 * renamed over the target by commit(), so a failed or abandoned write leaves an existing file untouched and
 * never half written. Until commit() the temporary file is removed when the object goes. The new file gets
 * the permissions of the file it replaces, or those a newly created file would get.
 *
 * The data is written through write() or through descriptor(), which stays this object's: a writer given it
 * never closes it, and nobody opens the temporary file again by its name. Paths cross to the kernel through
 * EncodePath, so any name works. Every failure is a Failure naming the target, with the platform's text.
 *
 * Typical use:
 *     ReplacingFile file(path);
 *     file.write(bytes.data(), bytes.size());
 *     file.commit();
 */
class ReplacingFile final {
public:
    explicit ReplacingFile(const QString& target);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    /// The temporary file's open descriptor, for a writer of its own; closed by commit() or the destructor.
    int descriptor() const { return m_descriptor; }

    /// Appends the bytes to the temporary file.
    void write(const char* data, qint64 size);

    /// Flushes the file to disk, gives it its permissions and renames it over the target.
    void commit();

private:
    QString m_target;
    QString m_path;
    int m_descriptor = -1;
    bool m_committed = false;
};

}  // namespace quillbrook::platform
