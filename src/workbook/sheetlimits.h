#pragma once

#include "platform/sheetlimits.h"

namespace quillbrook::workbook {

using platform::SheetLimits;

}  // namespace quillbrook::workbook
