#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace quillbrook::xlsx {

/**
 * A zip file written by minizip in raw mode into a descriptor its owner opened: the caller deflates each
 * entry itself and gives its size and CRC at the end. Entries carry a fixed timestamp, so the same entries
 * always give the same bytes. Every failure throws Error: WriteFailed with the errno of a failing system
 * call, ZipFailed when minizip failed on its own.
 *
 * The descriptor stays its owner's: it is written from its present offset and never closed here. A zip that
 * is destroyed before close() writes nothing more; its owner removes the file.
 */
class ZipContainer final {
public:
    explicit ZipContainer(int descriptor);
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
    /// Writes the central directory; the zip is complete once this returns.
    void close();

    struct Io;

private:
    struct CloseZip {
        void operator()(void* zip) const;
    };

    [[noreturn]] void fail() const;

    std::unique_ptr<Io> m_io;
    std::unique_ptr<void, CloseZip> m_zip;
};

}  // namespace quillbrook::xlsx
