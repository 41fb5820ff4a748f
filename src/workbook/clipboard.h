#pragma once

#include "celladdress.h"
#include "cellstore.h"
#include "csv/sheetlimits.h"

#include <memory>

namespace quillbrook::workbook {

/**
 * The component's own clipboard, shared by every instance in the process and apart from the desktop's: a
 * copied block outlives the instance it came from. It holds the copied store itself, so copying costs nothing
 * and a paste at A1 of an empty sheet hands the same store on.
 */
namespace Clipboard {
void put(std::shared_ptr<const CellStore> block);
/// The copied block, or nullptr when nothing was copied.
std::shared_ptr<const CellStore> block();
void clear();
}  // namespace Clipboard

/**
 * The cells of `target` with `block` laid over it from `at` on (every cell of the block's rectangle replaces
 * the target's, empty ones included). Pasting at A1 of an empty sheet returns the block itself, without a
 * copy. Throws Failure, leaving everything as it was, when the block would reach beyond the limits.
 */
std::shared_ptr<const CellStore> PasteBlock(const std::shared_ptr<const CellStore>& target,
                                            const std::shared_ptr<const CellStore>& block, CellPosition at,
                                            const csv::SheetLimits& limits = {});

}  // namespace quillbrook::workbook
