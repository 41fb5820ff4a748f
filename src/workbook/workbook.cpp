#include "workbook.h"

#include "sheetname.h"

#include "base/failure.h"

namespace quillbrook::workbook {

Workbook::Workbook(QString name) : m_name(std::move(name)) {
    m_sheets.push_back(std::make_unique<Sheet>(QStringLiteral("Sheet1")));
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

Sheet& Workbook::addSheet() {
    const QStringList names = sheetNames();
    int number = sheetCount() + 1;
    while (!SheetNameProblem(QStringLiteral("Sheet%1").arg(number), names).isEmpty()) {
        ++number;
    }
    const auto at = m_sheets.begin() + m_active + 1;
    m_sheets.insert(at, std::make_unique<Sheet>(QStringLiteral("Sheet%1").arg(number)));
    ++m_active;
    markChanged();
    Q_EMIT sheetsChanged();
    return activeSheet();
}

void Workbook::renameSheet(int index, const QString& name) {
    checkIndex(index);
    QStringList others = sheetNames();
    others.removeAt(index);
    const QString problem = SheetNameProblem(name, others);
    if (!problem.isEmpty()) {
        throw base::Failure(base::FailureNumber::ApplicationDefined, problem);
    }
    if (sheet(index).name() != name) {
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
    m_sheets.erase(m_sheets.begin() + index);
    if (m_active > index || m_active == sheetCount()) {
        --m_active;
    }
    markChanged();
    Q_EMIT sheetsChanged();
}

void Workbook::setSheetCells(int index, std::shared_ptr<const CellStore> cells) {
    checkIndex(index);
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
