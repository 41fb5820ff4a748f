/*
 * FakeExcel creates numbered FakeExcelApplication instances that keep workbooks of sheets of text
 * cells in memory. Each instance call first logs "n:call", passing it to onCall, which can throw
 * to fail the call before it has any effect. Opening parses a CSV file into a one-sheet workbook;
 * the sheet methods take 1-based indices while activeSheet is 0-based. The clipboard lives in the
 * owner, so copyUsedRange on one instance and paste on another move cells between them.
 */
#include "support/fakeexcel.h"

#include "base/failure.h"
#include "text/textdecoder.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>

namespace quillbrook::testing {

using base::Failure;

namespace {

Failure ComponentFailure(const QString& text) {
    return Failure(base::FailureNumber::ApplicationDefined, text);
}

}  // namespace

QString DecodeAsTheComponentDoes(const QByteArray& bytes) {
    return text::DecodeWholeText(bytes, text::EncodingRule::MarkElseUtf8WhenValid);
}

// onCall runs before the entry is stored, so a call it fails by throwing is not added to calls.
void FakeExcelApplication::log(const QString& call) const {
    const QString entry = QString::number(m_number) + QLatin1Char(':') + call;
    if (m_owner.onCall) {
        m_owner.onCall(entry);
    }
    m_owner.calls << entry;
}

// Throws until some workbook has been opened or added, since activeWorkbook starts at -1.
FakeWorkbook& FakeExcelApplication::active() {
    if (activeWorkbook < 0) {
        throw ComponentFailure(QStringLiteral("No workbook is open."));
    }
    return workbooks[static_cast<std::size_t>(activeWorkbook)];
}

const FakeWorkbook& FakeExcelApplication::active() const {
    // Reuses the non-const lookup and with it the no-workbook failure.
    return const_cast<FakeExcelApplication*>(this)->active();
}

void FakeExcelApplication::setDisplayAlerts(bool on) {
    log(QStringLiteral("setDisplayAlerts ") + (on ? QStringLiteral("true") : QStringLiteral("false")));
}

void FakeExcelApplication::setVisible(bool on) {
    log(QStringLiteral("setVisible"));
    m_visible = on;
}

void FakeExcelApplication::quit() {
    log(QStringLiteral("quit"));
    m_quit = true;
}

void FakeExcelApplication::openWorkbook(const QString& fileName, const platform::OpenOptions& options) {
    log(QStringLiteral("openWorkbook"));
    m_owner.openOptions.push_back(options);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        throw ComponentFailure(QStringLiteral("'%1' could not be found.").arg(fileName));
    }
    const QString text = DecodeAsTheComponentDoes(file.readAll());
    // The single sheet of an opened file is named "1", while addWorkbook names its sheet "Sheet1".
    FakeSheet sheet{QStringLiteral("1"), {}};
    // Splits on CRLF, LF or CR; a trailing break leaves one empty last element, dropped below, so
    // "a,b\n" gives the one row {"a","b"}. An empty file stays one row holding one empty cell.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (lines.size() > 1 && lines.back().isEmpty()) {
        lines.removeLast();
    }
    for (const QString& line : lines) {
        // Commas always split, with no quoting, so "x,y" inside quotes still becomes two cells.
        sheet.cells.push_back(line.split(QLatin1Char(',')));
    }
    workbooks.push_back(FakeWorkbook{{sheet}, 0});
    activeWorkbook = static_cast<int>(workbooks.size()) - 1;
}

void FakeExcelApplication::addWorkbook() {
    log(QStringLiteral("addWorkbook"));
    workbooks.push_back(FakeWorkbook{{FakeSheet{QStringLiteral("Sheet1"), {}}}, 0});
    activeWorkbook = static_cast<int>(workbooks.size()) - 1;
}

void FakeExcelApplication::saveActiveWorkbookAs(const QString& fileName) {
    log(QStringLiteral("saveActiveWorkbookAs ") + fileName);
}

void FakeExcelApplication::addSheet() {
    log(QStringLiteral("addSheet"));
    FakeWorkbook& book = active();
    // Picks the lowest free "SheetN", compared without case: with Sheet1 and sheet2 present, the
    // new sheet is Sheet3.
    int next = 1;
    const auto taken = [&](const QString& name) {
        for (const FakeSheet& sheet : book.sheets) {
            if (sheet.name.compare(name, Qt::CaseInsensitive) == 0) {
                return true;
            }
        }
        return false;
    };
    while (taken(QStringLiteral("Sheet%1").arg(next))) {
        ++next;
    }
    // Inserted just after the active sheet, which it then becomes. Example: sheets A,B with B
    // active (1) gives A,B,Sheet1 with activeSheet 2.
    book.sheets.insert(book.sheets.begin() + book.activeSheet + 1,
                       FakeSheet{QStringLiteral("Sheet%1").arg(next), {}});
    ++book.activeSheet;
}

void FakeExcelApplication::deleteSheet(int index) {
    log(QStringLiteral("deleteSheet %1").arg(index));
    FakeWorkbook& book = active();
    // index is 1-based. The active sheet steps back when it was the deleted one or after it, but
    // never below 0. Example: A,B,C with C active (2); deleting index 2 leaves A,C with
    // activeSheet 1, still C.
    book.sheets.erase(book.sheets.begin() + (index - 1));
    if (book.activeSheet >= index - 1 && book.activeSheet > 0) {
        --book.activeSheet;
    }
}

int FakeExcelApplication::sheetCount() const {
    log(QStringLiteral("sheetCount"));
    return static_cast<int>(active().sheets.size());
}

QString FakeExcelApplication::sheetName(int index) const {
    log(QStringLiteral("sheetName"));
    return active().sheets.at(static_cast<std::size_t>(index - 1)).name;
}

void FakeExcelApplication::setActiveSheetName(const QString& name) {
    log(QStringLiteral("setActiveSheetName ") + name);
    FakeWorkbook& book = active();
    // Empty names and names over 31 characters fail before the duplicate check.
    if (name.isEmpty() || name.size() > 31) {
        throw ComponentFailure(QStringLiteral("The sheet name is not valid."));
    }
    // The active sheet is skipped, so renaming it to its own name in another case succeeds.
    for (std::size_t index = 0; index < book.sheets.size(); ++index) {
        if (static_cast<int>(index) != book.activeSheet &&
            book.sheets[index].name.compare(name, Qt::CaseInsensitive) == 0) {
            throw ComponentFailure(QStringLiteral("That name is already taken."));
        }
    }
    book.sheets[static_cast<std::size_t>(book.activeSheet)].name = name;
}

void FakeExcelApplication::copyUsedRange() {
    log(QStringLiteral("copyUsedRange"));
    const FakeWorkbook& book = active();
    // Copies the active sheet's cells into the owner's clipboard, where any instance can paste
    // them.
    m_owner.clipboard = book.sheets[static_cast<std::size_t>(book.activeSheet)].cells;
}

void FakeExcelApplication::paste() {
    log(QStringLiteral("paste"));
    if (!m_owner.clipboard) {
        throw ComponentFailure(QStringLiteral("Nothing to paste."));
    }
    FakeWorkbook& book = active();
    book.sheets[static_cast<std::size_t>(book.activeSheet)].cells = *m_owner.clipboard;
}

void FakeExcelApplication::selectRange(const QString& address) {
    log(QStringLiteral("selectRange ") + address);
    // Only checks that a workbook is active; the address is logged, never parsed.
    active();
}

std::shared_ptr<platform::ExcelApplication> FakeExcel::create() {
    // Numbers start at 1 in creation order, matching instance(n). onCall may throw here before any
    // instance is made.
    const int number = static_cast<int>(instances.size()) + 1;
    const QString entry = QString::number(number) + QStringLiteral(":create");
    if (onCall) {
        onCall(entry);
    }
    calls << entry;
    instances.push_back(std::make_shared<FakeExcelApplication>(*this, number));
    return instances.back();
}

std::shared_ptr<platform::ExcelApplication> FakeExcel::attach() {
    // Returns the first instance in creation order that has not quit. The attach entry goes to
    // calls without passing through onCall.
    for (const auto& instance : instances) {
        if (!instance->hasQuit()) {
            calls << QString::number(instance->number()) + QStringLiteral(":attach");
            return instance;
        }
    }
    throw ComponentFailure(QStringLiteral("No instance is running."));
}

QStringList FakeExcel::sheetNames(int number) {
    QStringList names;
    FakeExcelApplication& application = instance(number);
    for (const FakeSheet& sheet :
         application.workbooks.at(static_cast<std::size_t>(application.activeWorkbook)).sheets) {
        names << sheet.name;
    }
    return names;
}

QStringList FakeExcel::callNames() const {
    QStringList names;
    for (const QString& call : calls) {
        // section keeps everything after the first colon, so "2:saveActiveWorkbookAs C:/x.csv"
        // becomes "saveActiveWorkbookAs C:/x.csv".
        names << call.section(QLatin1Char(':'), 1);
    }
    return names;
}

}  // namespace quillbrook::testing
