#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillbrook::xlsx {

/**
 * A zip file written by minizip in raw mode: the caller deflates each entry itself and gives its size and
 * CRC at the end. Entries carry a fixed timestamp, so the same entries always give the same bytes. Every
 * failure throws std::system_error with the errno of the failing call.
 */
class ZipContainer final {
public:
    /// Creates (or truncates) the file at `path`.
    explicit ZipContainer(const std::string& path);
    /// Closes the file descriptor; a file not finished by close() stays as it is, for the caller to remove.
    ~ZipContainer();
    ZipContainer(const ZipContainer&) = delete;
    ZipContainer& operator=(const ZipContainer&) = delete;

    /// Starts a deflated entry. `zip64` gives it the zip64 extra fields, which an entry of 4 GiB or more
    /// needs.
    void beginEntry(const std::string& name, bool zip64);
    /// Writes a whole entry stored without compression and without extra fields, as OpenDocument's
    /// "mimetype" must be.
    void storedEntry(const std::string& name, std::string_view bytes);
    /// Appends compressed bytes to the entry.
    void write(std::string_view compressed);
    void endEntry(std::uint64_t uncompressedSize, std::uint32_t crc);
    /// Writes the central directory and closes the file.
    void close();

    struct Io;

private:
    [[noreturn]] void fail(const char* what);

    int m_fd = -1;
    void* m_zip = nullptr;
    Io* m_io = nullptr;
};

}  // namespace quillbrook::xlsx
