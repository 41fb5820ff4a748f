#include "zipcontainer.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

namespace quillbrook::xlsx {

/// minizip's file functions over our own descriptor, keeping the errno of the first failing call.
struct ZipContainer::Io {
    int fd = -1;
    int error = 0;
    zlib_filefunc64_def functions{};
};

namespace {

using Io = ZipContainer::Io;

Io& ioOf(voidpf opaque) {
    return *static_cast<Io*>(opaque);
}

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

uLong ioWrite(voidpf opaque, voidpf, const void* buffer, uLong size) {
    Io& io = ioOf(opaque);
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

long ioSeek(voidpf opaque, voidpf, ZPOS64_T offset, int origin) {
    Io& io = ioOf(opaque);
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    if (::lseek(io.fd, static_cast<off_t>(offset), whence) < 0) {
        io.error = errno;
        return -1;
    }
    return 0;
}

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

ZipContainer::ZipContainer(const std::string& path) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        throw std::system_error(errno, std::generic_category(), path);
    }
    auto io = std::make_unique<Io>();
    io->fd = m_fd;
    io->functions = {ioOpen, ioRead, ioWrite, ioTell, ioSeek, ioClose, ioError, io.get()};
    m_io = io.release();
    m_zip = zipOpen2_64(path.c_str(), APPEND_STATUS_CREATE, nullptr, &m_io->functions);
    if (m_zip == nullptr) {
        fail("zip");
    }
}

ZipContainer::~ZipContainer() {
    if (m_zip != nullptr) {
        zipClose(m_zip, nullptr);
    }
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    delete m_io;
}

void ZipContainer::fail(const char* what) {
    const int error = m_io != nullptr && m_io->error != 0 ? m_io->error : EIO;
    throw std::system_error(error, std::generic_category(), what);
}

void ZipContainer::beginEntry(const std::string& name, bool zip64) {
    const zip_fileinfo info = fixedFileInfo();
    if (zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0,
                                zip64 ? 1 : 0) != ZIP_OK) {
        fail(name.c_str());
    }
}

void ZipContainer::storedEntry(const std::string& name, std::string_view bytes) {
    const zip_fileinfo info = fixedFileInfo();
    if (zipOpenNewFileInZip4_64(m_zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1,
                                -MAX_WBITS, 8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0, 0) != ZIP_OK) {
        fail(name.c_str());
    }
    write(bytes);
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    endEntry(bytes.size(), crc);
}

void ZipContainer::write(std::string_view compressed) {
    constexpr std::size_t MaxChunk = 1u << 30;
    while (!compressed.empty()) {
        const std::size_t chunk = std::min(compressed.size(), MaxChunk);
        if (zipWriteInFileInZip(m_zip, compressed.data(), static_cast<unsigned>(chunk)) != ZIP_OK) {
            fail("write");
        }
        compressed.remove_prefix(chunk);
    }
}

void ZipContainer::endEntry(std::uint64_t uncompressedSize, std::uint32_t crc) {
    if (zipCloseFileInZipRaw64(m_zip, uncompressedSize, crc) != ZIP_OK) {
        fail("write");
    }
}

void ZipContainer::close() {
    void* zip = std::exchange(m_zip, nullptr);
    if (zipClose(zip, nullptr) != ZIP_OK) {
        fail("write");
    }
    const int fd = std::exchange(m_fd, -1);
    if (::close(fd) != 0) {
        m_io->error = errno;
        fail("close");
    }
}

}  // namespace quillbrook::xlsx
