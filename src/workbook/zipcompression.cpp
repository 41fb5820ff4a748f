#include "zipcompression.h"

#include <atomic>

#include <dlfcn.h>

// libxlsxwriter compresses every part at zlib's default level, where deflate takes more than half of the
// time of saving a large sheet; level 1 saves at about twice the speed for files a little larger. The library
// offers no setting for it, so its call into minizip (a separate shared library) is interposed here, the
// level swapped, and the call handed on to minizip. The component's link options make every program that
// links it take this file.

namespace {

std::atomic<int> g_fastParts{0};

using ZipOpenNewFile = int (*)(void*, const char*, const void*, const void*, unsigned, const void*, unsigned,
                               const char*, int, int, int, int, int, int, const char*, unsigned long,
                               unsigned long, unsigned long, int);

constexpr int ZipInternalError = -104;

}  // namespace

extern "C" int zipOpenNewFileInZip4_64(void* file, const char* fileName, const void* fileInfo,
                                       const void* extraFieldLocal, unsigned sizeExtraFieldLocal,
                                       const void* extraFieldGlobal, unsigned sizeExtraFieldGlobal,
                                       const char* comment, int method, int level, int raw, int windowBits,
                                       int memLevel, int strategy, const char* password,
                                       unsigned long crcForCrypting, unsigned long versionMadeBy,
                                       unsigned long flagBase, int zip64) {
    static const auto minizip = reinterpret_cast<ZipOpenNewFile>(dlsym(RTLD_NEXT, "zipOpenNewFileInZip4_64"));
    if (minizip == nullptr) {
        return ZipInternalError;
    }
    // Level 0 asks for stored parts; only compressed ones take the faster level.
    if (level != 0) {
        level = quillbrook::workbook::XlsxCompressionLevel;
        ++g_fastParts;
    }
    return minizip(file, fileName, fileInfo, extraFieldLocal, sizeExtraFieldLocal, extraFieldGlobal,
                   sizeExtraFieldGlobal, comment, method, level, raw, windowBits, memLevel, strategy,
                   password, crcForCrypting, versionMadeBy, flagBase, zip64);
}

namespace quillbrook::workbook {

int FastCompressedParts() {
    return g_fastParts.load();
}

}  // namespace quillbrook::workbook
