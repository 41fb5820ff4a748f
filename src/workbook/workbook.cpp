/*
 * Keeps a workbook's ordered sheets, the active index and the saved flag. m_namesByKey mirrors the
 * sheet names under their case-folded key, so each name look-up is one hash probe. insertSheet,
 * renameSheet and removeSheet update the vector and the hash together. The sheet-changing mutators
 * validate first and throw base::Failure before altering anything, then mark the workbook changed
 * and emit the matching signal.
 */
#include "workbook.h"

#include "sheetname.h"

#include "base/failure.h"

namespace quillbrook::workbook {

Workbook::Workbook(QString name) : m_name(std::move(name)) {
    // The constructor does not mark the workbook changed, so a new workbook starts out saved.
    insertSheet(m_sheets.end(), QStringLiteral("Sheet1"));
}

void Workbook::insertSheet(std::vector<std::unique_ptr<Sheet>>::iterator at, const QString& name) {
    m_sheets.insert(at, std::make_unique<Sheet>(name));
    // The caller must pass a free name: inserting an existing key replaces that key's stored name.
    m_namesByKey.insert(SheetNameKey(name), name);
}

void Workbook::setName(const QString& name) {
    m_name = name;
    Q_EMIT nameChanged();
}

void Workbook::checkIndex(int index) const {
    if (index < 0 || index >= sheetCount()) {
        throw base::Failure(base::FailureNumber::InvalidCall,
                            QStringLiteral("There is no sheet %1 in '%2'.").arg(index + 1).arg(m_name));
    }
}

void Workbook::setActiveSheetIndex(int index) {
    checkIndex(index);
    // Switching the active sheet emits sheetsChanged but leaves the saved flag alone.
    if (index != m_active) {
        m_active = index;
        Q_EMIT sheetsChanged();
    }
}

QStringList Workbook::sheetNames() const {
    QStringList names;
    for (const auto& sheet : m_sheets) {
        names << sheet->name();
    }
    return names;
}

std::optional<QString> Workbook::sheetNameMatching(const QString& name) const {
    const auto found = m_namesByKey.constFind(SheetNameKey(name));
    if (found == m_namesByKey.cend()) {
        return std::nullopt;
    }
    return found.value();
}

Sheet& Workbook::addSheet() {
    // "Sheet<n>" breaks no rule but the taken-name one, so the first free number is the name.
    int number = sheetCount() + 1;
    while (sheetNameMatching(QStringLiteral("Sheet%1").arg(number))) {
        ++number;
    }
    // The new sheet goes right after the active one, and the active index then moves onto it.
    insertSheet(m_sheets.begin() + m_active + 1, QStringLiteral("Sheet%1").arg(number));
    ++m_active;
    markChanged();
    Q_EMIT sheetsChanged();
    return activeSheet();
}

void Workbook::renameSheet(int index, const QString& name) {
    checkIndex(index);
    QString problem = SheetNameFormProblem(name);
    const QString oldName = sheet(index).name();
    // A rename that only changes letter case, such as sheet1 to Sheet1, skips the taken check,
    // which would otherwise find the sheet itself.
    if (problem.isEmpty() && SheetNameKey(name) != SheetNameKey(oldName)) {
        if (const std::optional<QString> other = sheetNameMatching(name)) {
            problem = SheetNameTakenText(name, *other);
        }
    }
    if (!problem.isEmpty()) {
        throw base::Failure(base::FailureNumber::ApplicationDefined, problem);
    }
    // A case-only rename still stores the new spelling. An identical name changes nothing and
    // emits nothing.
    if (oldName != name) {
        m_namesByKey.remove(SheetNameKey(oldName));
        m_namesByKey.insert(SheetNameKey(name), name);
        sheet(index).setName(name);
        markChanged();
        Q_EMIT sheetsChanged();
    }
}

void Workbook::removeSheet(int index) {
    checkIndex(index);
    if (sheetCount() <= 1) {
        throw base::Failure(base::FailureNumber::ApplicationDefined,
                            QStringLiteral("A workbook must keep at least one sheet."));
    }
    m_namesByKey.remove(SheetNameKey(sheet(index).name()));
    m_sheets.erase(m_sheets.begin() + index);
    // Removing an earlier sheet shifts the active index down by one. Example: removing the active
    // last sheet, index 2 of 3, leaves m_active equal to the new count 2, so it moves to 1.
    if (m_active > index || m_active == sheetCount()) {
        --m_active;
    }
    markChanged();
    Q_EMIT sheetsChanged();
}

void Workbook::setSheetCells(int index, std::shared_ptr<const CellStore> cells) {
    checkIndex(index);
    // Emits cellsChanged rather than sheetsChanged, because the list of sheets is unchanged.
    sheet(index).setCells(std::move(cells));
    markChanged();
    Q_EMIT cellsChanged(index);
}

void Workbook::setSheetTable(int index, bool table) {
    checkIndex(index);
    sheet(index).setTable(table);
    markChanged();
    Q_EMIT cellsChanged(index);
}

void Workbook::markSaved() {
    m_saved = true;
}

void Workbook::markChanged() {
    m_saved = false;
}

}  // namespace quillbrook::workbook
