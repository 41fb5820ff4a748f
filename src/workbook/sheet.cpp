/*
 * Holds a sheet's cells as a shared, immutable store that is never null: a null store given to
 * setCells is replaced by one empty store, built once and shared by every sheet.
 */
#include "sheet.h"

#include "text/textdecoder.h"

namespace quillbrook::workbook {

namespace {
std::shared_ptr<const CellStore> emptyStore() {
    static const std::shared_ptr<const CellStore> empty = CellStoreBuilder().finish();
    return empty;
}
}  // namespace

Sheet::Sheet(QString name) : m_name(std::move(name)), m_cells(emptyStore()) {}

QString Sheet::text(qint64 row, int column) const {
    const std::string_view bytes = m_cells->text(row, column);
    // The cell's UTF-8 bytes are converted to a QString on each call; utf8 gives the bytes without
    // conversion.
    return text::TextFromUtf8(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

void Sheet::setCells(std::shared_ptr<const CellStore> cells) {
    m_cells = cells ? std::move(cells) : emptyStore();
}

}  // namespace quillbrook::workbook
