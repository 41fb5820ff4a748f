/*
 * Writes a zip with minizip in raw mode through callbacks over a descriptor the caller owns. The
 * constructor fills Io with the callback table and opens the zip. Each entry is begun by
 * beginEntry, given compressed bytes by write and finished by endEntry with its size and CRC;
 * storedEntry does all three for an uncompressed entry. close() then writes the central directory.
 * Every callback records errno in the shared Io, so fail() can tell a failing system call from
 * minizip failing on its own. After the destructor sets discard, writes and seeks do nothing, so
 * the deleter's zipClose frees minizip's state without writing to the file.
 */
#include "zipcontainer.h"

#include "error.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace quillbrook::xlsx {

/// minizip's file functions over the owner's descriptor, keeping the errno of the first failing call.
struct ZipContainer::Io {
    int fd = -1;
    // Holds the errno of a failing callback for fail(); each later failure overwrites it, and it
    // stays 0 when minizip fails without a system call failing.
    int error = 0;
    /// Set when the zip is abandoned: minizip still frees what it holds, but nothing more reaches the file.
    bool discard = false;
    zlib_filefunc64_def functions{};
};

namespace {

using Io = ZipContainer::Io;

Io& ioOf(voidpf opaque) {
    return *static_cast<Io*>(opaque);
}

// Returns the Io itself as the stream handle, so every later callback gets it back as opaque; the
// name and mode are ignored.
voidpf ioOpen(voidpf opaque, const void*, int) {
    return opaque;
}

uLong ioRead(voidpf opaque, voidpf, void* buffer, uLong size) {
    Io& io = ioOf(opaque);
    const ssize_t got = ::read(io.fd, buffer, size);
    if (got < 0) {
        io.error = errno;
        return 0;
    }
    return static_cast<uLong>(got);
}

// Loops until all size bytes are written and retries after EINTR; a write that returns 0 is
// recorded as ENOSPC. Returning fewer than size bytes is how minizip learns of the failure. While
// discarding, it reports every byte as written without touching the file.
uLong ioWrite(voidpf opaque, voidpf, const void* buffer, uLong size) {
    Io& io = ioOf(opaque);
    if (io.discard) {
        return size;
    }
    const char* bytes = static_cast<const char*>(buffer);
    uLong written = 0;
    while (written < size) {
        const ssize_t result = ::write(io.fd, bytes + written, size - written);
        if (result < 0 && errno == EINTR) {
            continue;
        }
        if (result <= 0) {
            io.error = result < 0 ? errno : ENOSPC;
            break;
        }
        written += static_cast<uLong>(result);
    }
    return written;
}

ZPOS64_T ioTell(voidpf opaque, voidpf) {
    Io& io = ioOf(opaque);
    const off_t position = ::lseek(io.fd, 0, SEEK_CUR);
    if (position < 0) {
        io.error = errno;
        return static_cast<ZPOS64_T>(-1);
    }
    return static_cast<ZPOS64_T>(position);
}

// While discarding, a seek reports success without moving, in step with ioWrite's dropped writes.
long ioSeek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    Io& io = ioOf(opaque);
    if (io.discard) {
        return 0;
    }
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    if (::lseek(io.fd, static_cast<off_t>(offset), whence) < 0) {
        io.error = errno;
        return -1;
    }
    return 0;
}

/// The descriptor is its owner's to close.
int ioClose(voidpf, voidpf) {
    return 0;
}

int ioError(voidpf opaque, voidpf) {
    return ioOf(opaque).error;
}

/// 1 January 1980, the earliest time a zip entry can hold: a fixed time keeps saves byte for byte the same.
zip_fileinfo fixedFileInfo() {
    zip_fileinfo info{};
    info.tmz_date.tm_mday = 1;
    info.tmz_date.tm_year = 1980;
    return info;
}

}  // namespace

void ZipContainer::CloseZip::operator()(void* zip) const {
    zipClose(zip, nullptr);
}

ZipContainer::ZipContainer(int descriptor) : m_io(std::make_unique<Io>()) {
    m_io->fd = descriptor;
    m_io->functions = {ioOpen, ioRead, ioWrite, ioTell, ioSeek, ioClose, ioError, m_io.get()};
    m_zip.reset(zipOpen2_64("", APPEND_STATUS_CREATE, nullptr, &m_io->functions));
    if (m_zip == nullptr) {
        fail();
    }
}

ZipContainer::~ZipContainer() {
    // Set before m_zip is destroyed, so the CloseZip deleter's zipClose frees minizip's state but
    // writes nothing. m_io is declared before m_zip, so it is destroyed after it and outlives that
    // call.
    m_io->discard = true;
}

void ZipContainer::fail() const {
    if (m_io->error != 0) {
        throw Error(ErrorCode::WriteFailed, m_io->error);
    }
    throw Error(ErrorCode::ZipFailed);
}

void ZipContainer::beginEntry(const std::string& name, bool zip64) {
    const zip_fileinfo info = fixedFileInfo();
    // Method Z_DEFLATED with raw set to 1 makes minizip write the given bytes as they are while
    // marking the entry deflated; the caller supplies the deflate stream, and gives its size and
    // CRC to endEntry.
    if (zipOpenNewFileInZip4_64(m_zip.get(), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                1, 1, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0,
                                zip64 ? 1 : 0) != ZIP_OK) {
        fail();
    }
}

void ZipContainer::storedEntry(const std::string& name, std::string_view bytes) {
    const zip_fileinfo info = fixedFileInfo();
    // Method 0 stores the bytes uncompressed, so they are also the uncompressed data, and endEntry
    // gets their own size and a CRC computed from them.
    if (zipOpenNewFileInZip4_64(m_zip.get(), name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0) != ZIP_OK) {
        fail();
    }
    write(bytes);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    endEntry(bytes.size(), crc);
}

void ZipContainer::write(std::string_view compressed) {
    // zipWriteInFileInZip takes an unsigned length, so the data goes in chunks of at most 1 GiB:
    // 2.5 GiB is written as 1, 1 and 0.5 GiB.
    constexpr std::size_t MaxChunk = 1u << 30;
    while (!compressed.empty()) {
        const std::size_t chunk = std::min(compressed.size(), MaxChunk);
        if (zipWriteInFileInZip(m_zip.get(), compressed.data(), static_cast<unsigned>(chunk)) != ZIP_OK) {
            fail();
        }
        compressed.remove_prefix(chunk);
    }
}

void ZipContainer::endEntry(std::uint64_t uncompressedSize, std::uint32_t crc) {
    if (zipCloseFileInZipRaw64(m_zip.get(), uncompressedSize, crc) != ZIP_OK) {
        fail();
    }
}

void ZipContainer::close() {
    // minizip frees the zip whatever zipClose answers, so it is given up before the answer is looked at.
    if (zipClose(m_zip.release(), nullptr) != ZIP_OK) {
        fail();
    }
}

}  // namespace quillbrook::xlsx
