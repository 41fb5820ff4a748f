/*
 * Turns compressed input into plain byte streams, with a path's suffix choosing gzip, zip or none.
 * GzipBytes inflates a file of one or more concatenated gzip members through a fixed input buffer.
 * Zip archives are first listed into members, each kept as its decoded name and minizip offset;
 * ZipMemberBytes then reopens the archive, jumps to that offset and reads the member out. Both
 * readers rewind by starting over, and each failure is thrown as a PathFileAccess failure naming
 * the file or member path.
 */
#include "compressedinput.h"

#include "base/failure.h"
#include "base/nativepath.h"

#include <minizip/unzip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

namespace quillbrook::text {

namespace {

// Each refill reads up to 65536 bytes of compressed input.
constexpr qsizetype GzipInputBytes = qsizetype{1} << 16;
// zlib's window size plus 16: inflate reads the gzip header and checks its trailer.
constexpr int GzipWindowBits = 15 + 16;
// A member whose entry has this bit set in its flags is refused rather than read.
constexpr unsigned long ZipEncryptedFlag = 1;
// The only two methods a member may use: stored as it is, or deflated.
constexpr unsigned long ZipStored = 0;
constexpr unsigned long ZipDeflated = Z_DEFLATED;

// zlib and minizip take sizes as uInt and int, so a larger request is cut to INT_MAX; asking for 3
// GiB reads at most INT_MAX bytes per call.
uInt ClampedSize(qsizetype size) {
    return static_cast<uInt>(std::min<qsizetype>(size, INT_MAX));
}

/// The text of a minizip or zlib result code, or of errno for an I/O failure.
QString ZipFailureText(int code) {
    switch (code) {
        case UNZ_ERRNO:
            // errno is used only when it is set, so a zero never produces a no-error text.
            return QString::fromLocal8Bit(std::strerror(errno != 0 ? errno : EIO));
        case UNZ_CRCERROR:
            return QStringLiteral("checksum mismatch, the member is damaged");
        case UNZ_BADZIPFILE:
            return QStringLiteral("not a zip archive, or a damaged one");
        case Z_DATA_ERROR:
            return QStringLiteral("invalid compressed data");
        case Z_MEM_ERROR:
            return QStringLiteral("out of memory");
        default:
            return QStringLiteral("unreadable zip data (%1)").arg(code);
    }
}

[[noreturn]] void FailAbout(const QString& path, const QString& reason) {
    throw base::Failure::aboutFile(path, reason, base::FailureNumber::PathFileAccess);
}

}  // namespace

/// One open archive, closed with whatever member is open in it.
class ZipArchive final {
public:
    /// Opens an archive that the regular-file rule has let through (so a FIFO never blocks minizip's fopen).
    explicit ZipArchive(const QString& archive) {
        { RegularFile check(archive); }
        // The archive is opened again by path; a null handle is reported as a bad archive,
        // whatever minizip's own reason was.
        m_zip = unzOpen64(base::EncodePath(archive).constData());
        if (m_zip == nullptr) {
            FailAbout(archive, ZipFailureText(UNZ_BADZIPFILE));
        }
    }
    ~ZipArchive() {
        unzCloseCurrentFile(m_zip);
        unzClose(m_zip);
    }
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    unzFile get() const { return m_zip; }

private:
    unzFile m_zip = nullptr;
};

namespace {

/// The name of the member minizip stands on, and its entry's facts.
std::pair<QByteArray, unz_file_info64> CurrentMember(unzFile zip, const QString& archive) {
    unz_file_info64 info{};
    // The first call learns the name's length and the second fills a buffer of exactly that size;
    // a failure of either is thrown about the archive.
    int result = unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0);
    QByteArray name;
    if (result == UNZ_OK) {
        name.resize(static_cast<qsizetype>(info.size_filename));
        result = unzGetCurrentFileInfo64(zip, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                         nullptr, 0);
    }
    if (result != UNZ_OK) {
        FailAbout(archive, ZipFailureText(result));
    }
    return {name, info};
}

/// An archive of no entries is only its end record, which minizip refuses to open.
bool IsEmptyArchive(const QString& archive) {
    constexpr qsizetype EndRecordBytes = 22;
    RegularFile file(archive);
    char bytes[EndRecordBytes + 1];
    qsizetype size = 0;
    // Reads until end of file or a full buffer. The buffer holds one byte more than the record, so
    // a longer file reads 23 bytes and fails the size test; only a file of exactly 22 bytes that
    // starts with the record's signature counts as empty.
    for (qsizetype got = 1; got > 0 && size < qsizetype{sizeof bytes}; size += got) {
        got = file.read(bytes + size, qsizetype{sizeof bytes} - size);
    }
    return size == EndRecordBytes && std::memcmp(bytes, "PK\x05\x06", 4) == 0;
}

/// Folder entries, and names that could not name a file, stand for no member.
bool NamesAFile(const QByteArray& name) {
    // Examples: "dir/" is a folder entry, "a/.." names no file, and "a/x.csv" passes.
    if (name.isEmpty() || name.endsWith('/')) {
        return false;
    }
    // lastIndexOf gives -1 for a name without "/", so mid(0) takes the whole name.
    const QByteArray last = name.mid(name.lastIndexOf('/') + 1);
    return last != "." && last != "..";
}

}  // namespace

Compression CompressionOf(const QString& path) {
    // Case is ignored: "DATA.CSV.GZ" is gzip and "a.Zip" is a zip archive.
    if (path.endsWith(QLatin1String(".gz"), Qt::CaseInsensitive)) {
        return Compression::Gzip;
    }
    if (path.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) {
        return Compression::Zip;
    }
    return Compression::None;
}

QString NameWithoutGz(const QString& name) {
    // "x.csv.gz" becomes "x.csv"; a name without the suffix is returned as it is.
    return CompressionOf(name) == Compression::Gzip ? name.chopped(3) : name;
}

// ---- gzip -------------------------------------------------------------------------------------------------

struct GzipBytes::Stream {
    // Zeroed so that inflateInit2 finds its allocator fields and input unset, as zlib requires.
    z_stream zlib{};
    QByteArray input = QByteArray(GzipInputBytes, Qt::Uninitialized);
    bool inputEnded = false;
    bool betweenMembers = true;  ///< no member started, or the last one ended: the input may end here
};

// A failed initialisation is thrown about the path at construction, so a reader that exists always
// has a working stream.
GzipBytes::GzipBytes(const QString& path) : m_file(path), m_stream(std::make_unique<Stream>()) {
    if (inflateInit2(&m_stream->zlib, GzipWindowBits) != Z_OK) {
        fail(ZipFailureText(Z_MEM_ERROR));
    }
}

GzipBytes::~GzipBytes() {
    inflateEnd(&m_stream->zlib);
}

void GzipBytes::fail(const QString& reason) const {
    FailAbout(m_file.path(), reason);
}

bool GzipBytes::fillInput() {
    Stream& stream = *m_stream;
    // A count of 0 marks end of file; next_in is pointed back at the buffer's start on every
    // refill.
    const qsizetype got = m_file.read(stream.input.data(), stream.input.size());
    stream.inputEnded = got == 0;
    stream.zlib.next_in = reinterpret_cast<Bytef*>(stream.input.data());
    stream.zlib.avail_in = static_cast<uInt>(got);
    return got > 0;
}

// Returns as soon as inflate has produced any output, so a count below size is normal, and 0 means
// the input ended cleanly between members.
qsizetype GzipBytes::read(char* into, qsizetype size) {
    Stream& stream = *m_stream;
    z_stream& zlib = stream.zlib;
    const uInt wanted = ClampedSize(size);
    zlib.next_out = reinterpret_cast<Bytef*>(into);
    zlib.avail_out = wanted;
    // Runs until inflate has written at least one byte, refilling the input whenever it is used
    // up.
    while (zlib.avail_out == wanted) {
        if (zlib.avail_in == 0 && !fillInput()) {
            // Input that ends at a member boundary is a clean end of data; input that ends inside
            // a member means a truncated file.
            if (stream.betweenMembers) {
                return 0;
            }
            fail(QStringLiteral("unexpected end of file"));
        }
        if (stream.betweenMembers) {
            // Concatenated gzip files are one file to gunzip, so they are here too.
            inflateReset(&zlib);
            stream.betweenMembers = false;
        }
        // Z_BUF_ERROR only means no progress was possible with the current buffers, so the loop
        // refills and tries again.
        const int result = inflate(&zlib, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            // The next round resets inflate for a following member, or returns 0 if the input has
            // ended.
            stream.betweenMembers = true;
        } else if (result != Z_OK && result != Z_BUF_ERROR) {
            fail(zlib.msg != nullptr ? QString::fromLatin1(zlib.msg) : ZipFailureText(result));
        }
    }
    // Example: size 100 with 60 bytes of room left unwritten returns 40.
    return wanted - zlib.avail_out;
}

// The stream itself is not reset here; betweenMembers makes the next read call inflateReset before
// it inflates.
void GzipBytes::rewind() {
    m_file.rewind();
    m_stream->zlib.avail_in = 0;
    m_stream->inputEnded = false;
    m_stream->betweenMembers = true;
}

// ---- zip --------------------------------------------------------------------------------------------------

std::vector<ZipMember> ListZipMembers(const QString& archive) {
    // Checked before opening, since minizip refuses an archive made of only its end record.
    if (IsEmptyArchive(archive)) {
        return {};
    }
    const ZipArchive opened(archive);
    unzFile zip = opened.get();
    std::vector<ZipMember> members;
    unz_global_info64 global{};
    int result = unzGetGlobalInfo64(zip, &global);
    // An archive that minizip opens but reports as having no entries gives no members, without
    // moving to a first file.
    if (result == UNZ_OK && global.number_entry == 0) {
        return members;
    }
    if (result == UNZ_OK) {
        result = unzGoToFirstFile(zip);
    }
    while (result == UNZ_OK) {
        const auto [name, info] = CurrentMember(zip, archive);
        if (NamesAFile(name)) {
            // The offset lets ZipMemberBytes go straight back to this entry without searching by
            // name.
            members.push_back(ZipMember{base::DecodePath(name), unzGetOffset64(zip)});
        }
        result = unzGoToNextFile(zip);
    }
    // Only reaching the end of the list ends the scan cleanly; any other code fails the whole
    // listing.
    if (result != UNZ_END_OF_LIST_OF_FILE) {
        FailAbout(archive, ZipFailureText(result));
    }
    return members;
}

QString ZipMemberPath(const QString& archive, const ZipMember& member) {
    // The archive path, "/" and the member name, as in "in/a.zip/dir/b.csv"; this is the path that
    // failures about the member name.
    return archive + QLatin1Char('/') + member.name;
}

ZipMemberBytes::ZipMemberBytes(const QString& archive, const ZipMember& member)
    : m_path(ZipMemberPath(archive, member)), m_archive(archive), m_member(member) {
    open();
}

ZipMemberBytes::~ZipMemberBytes() = default;

void ZipMemberBytes::fail(const QString& reason) const {
    FailAbout(m_path, reason);
}

void ZipMemberBytes::open() {
    // The old archive is closed before the new one opens, so a rewind holds at most one handle; if
    // opening throws, no archive is left open.
    m_zip.reset();
    m_zip = std::make_unique<ZipArchive>(m_archive);
    unzFile zip = m_zip->get();
    int result = unzSetOffset64(zip, m_member.offset);
    if (result != UNZ_OK) {
        fail(ZipFailureText(result));
    }
    const unz_file_info64 info = CurrentMember(zip, m_path).second;
    // Encryption and the method are checked from the entry before the member is opened for
    // reading.
    if ((info.flag & ZipEncryptedFlag) != 0) {
        fail(QStringLiteral("encrypted, which is not supported"));
    }
    if (info.compression_method != ZipStored && info.compression_method != ZipDeflated) {
        fail(
            QStringLiteral("compressed by a method that is not supported (%1)").arg(info.compression_method));
    }
    result = unzOpenCurrentFile(zip);
    if (result != UNZ_OK) {
        fail(ZipFailureText(result));
    }
    // Set only after every check has passed, so a rewind clears the end reached by an earlier
    // read.
    m_atEnd = false;
}

qsizetype ZipMemberBytes::read(char* into, qsizetype size) {
    // Once the member has ended it has been closed, so further reads return 0 without calling
    // minizip.
    if (m_atEnd || size <= 0) {
        return 0;
    }
    const int got = unzReadCurrentFile(m_zip->get(), into, ClampedSize(size));
    if (got < 0) {
        fail(ZipFailureText(got));
    }
    if (got == 0) {
        m_atEnd = true;
        // The checksum is known only once every byte has come.
        const int closed = unzCloseCurrentFile(m_zip->get());
        // A damaged member therefore fails on the read that reaches its end, not on an earlier
        // one.
        if (closed != UNZ_OK) {
            fail(ZipFailureText(closed));
        }
    }
    return got;
}

void ZipMemberBytes::rewind() {
    // Rewinding reopens the archive and the member from its offset, so the next read starts again
    // at the member's first byte.
    open();
}

}  // namespace quillbrook::text
