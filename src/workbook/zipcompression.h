#pragma once

namespace quillbrook::workbook {

/// The deflate level of the parts of an .xlsx file: the fastest, since saving is most of an import's time.
inline constexpr int XlsxCompressionLevel = 1;

/// How many .xlsx parts have been compressed at XlsxCompressionLevel so far in this process.
int FastCompressedParts();

}  // namespace quillbrook::workbook
