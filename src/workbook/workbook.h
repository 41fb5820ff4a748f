#pragma once

#include "sheet.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace quillbrook::workbook {

/**
 * A workbook: named sheets in order, one of them active, and whether it has changed since it was last saved
 * (or opened). It always holds at least one sheet. Signals let a window follow changes made through the
 * automation interface while it is shown.
 */
class Workbook final : public QObject {
    Q_OBJECT

public:
    /// A workbook with one empty sheet, "Sheet1".
    explicit Workbook(QString name);

    QString name() const { return m_name; }
    void setName(const QString& name);

    int sheetCount() const { return static_cast<int>(m_sheets.size()); }
    const Sheet& sheet(int index) const { return *m_sheets.at(static_cast<std::size_t>(index)); }
    Sheet& sheet(int index) { return *m_sheets.at(static_cast<std::size_t>(index)); }
    int activeSheetIndex() const { return m_active; }
    void setActiveSheetIndex(int index);
    Sheet& activeSheet() { return sheet(m_active); }
    const Sheet& activeSheet() const { return sheet(m_active); }
    QStringList sheetNames() const;
    /// The name of the sheet named `name` without regard to letter case (at most one is), or none. One
    /// look-up, so naming n sheets one after another stays linear in n.
    std::optional<QString> sheetNameMatching(const QString& name) const;

    /// Inserts "Sheet<n>" after the active sheet (n from the sheet count plus one up to the first free name)
    /// and makes it active.
    Sheet& addSheet();
    /// Renames a sheet; throws Failure with the broken rule when the name is refused.
    void renameSheet(int index, const QString& name);
    /// Removes a sheet; throws Failure when it is the only one.
    void removeSheet(int index);
    /// Replaces a sheet's cells.
    void setSheetCells(int index, std::shared_ptr<const CellStore> cells);
    /// Makes a sheet a table to filter, or a plain sheet again (see Sheet::isTable).
    void setSheetTable(int index, bool table);

    bool isSaved() const { return m_saved; }
    void markSaved();
    void markChanged();

Q_SIGNALS:
    /// Sheets were added, removed, renamed or another one became active.
    void sheetsChanged();
    void cellsChanged(int index);
    void nameChanged();

private:
    void checkIndex(int index) const;
    void insertSheet(std::vector<std::unique_ptr<Sheet>>::iterator at, const QString& name);

    QString m_name;
    std::vector<std::unique_ptr<Sheet>> m_sheets;
    /// Every sheet's name under its SheetNameKey; the names are unique under that key.
    QHash<QString, QString> m_namesByKey;
    int m_active = 0;
    bool m_saved = true;
};

}  // namespace quillbrook::workbook
