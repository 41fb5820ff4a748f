#pragma once

#include <QtGlobal>

namespace quillbrook::workbook {

/// What one worksheet holds at most.
struct SheetLimits {
    qint64 rows = 1048576;
    int columns = 16384;
    int cellCharacters = 32767;  ///< counted in UTF-16 units, as the spreadsheet counts them
};

}  // namespace quillbrook::workbook
