// Writes a workbook made from the input and reads the file back: every part must be well-formed XML, and the
// text of every cell that was valid UTF-8 must come back exactly.
//
// Input: fields separated by 0x1E. A field starting with 0x1D opens a new sheet named by the rest of it; a
// field starting with 0x1C ends the row; any other field is a text cell.
#include "fuzzsupport.h"
#include "xlsx/error.h"
#include "xlsx/workbookwriter.h"

#include <QByteArray>
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QXmlStreamReader>

#include <minizip/unzip.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using quillbrook::xlsx::ErrorCode;
using quillbrook::xlsx::SheetSpec;
using quillbrook::xlsx::WorkbookWriter;

/// The output file, opened for the writer as the save's replacing file opens it.
class Output final {
public:
    explicit Output(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600)) {
        quillbrook::fuzz::Check(m_fd >= 0, "the output file cannot be created");
    }
    ~Output() { ::close(m_fd); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    int fd() const { return m_fd; }

private:
    int m_fd;
};

/// What the writer refuses of an input rather than writing it: a name or text the format cannot hold.
bool refusesTheInput(ErrorCode code) {
    return code == ErrorCode::SheetNameEmpty || code == ErrorCode::SheetNameCharacter ||
           code == ErrorCode::SheetNameTooLong || code == ErrorCode::TextTooLong;
}

struct Cells {
    std::vector<std::vector<std::string>> rows{{}};
};

std::vector<std::pair<std::string, Cells>> parse(const std::uint8_t* data, std::size_t size) {
    std::vector<std::pair<std::string, Cells>> sheets;
    const std::string input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\x1E', at);
        if (end == std::string::npos) {
            end = input.size();
        }
        const std::string field = input.substr(at, end - at);
        if (!field.empty() && field[0] == '\x1D') {
            sheets.push_back({field.substr(1), Cells{}});
        } else {
            if (sheets.empty()) {
                sheets.push_back({"Sheet1", Cells{}});
            }
            Cells& cells = sheets.back().second;
            if (!field.empty() && field[0] == '\x1C') {
                cells.rows.emplace_back();
            } else if (cells.rows.back().size() < 50) {
                cells.rows.back().push_back(field);
            }
        }
        at = end + 1;
    }
    return sheets;
}

/// Every entry of the zip, inflated, by name.
std::vector<std::pair<std::string, QByteArray>> entries(const std::string& path) {
    std::vector<std::pair<std::string, QByteArray>> parts;
    unzFile zip = unzOpen64(path.c_str());
    if (zip == nullptr) {
        quillbrook::fuzz::Fail("the file cannot be read back as a zip");
    }
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[256];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK) {
            quillbrook::fuzz::Fail("the file cannot be read back as a zip");
        }
        QByteArray content;
        char buffer[65536];
        for (int got = 0; (got = unzReadCurrentFile(zip, buffer, sizeof buffer)) != 0;) {
            if (got < 0) {
                quillbrook::fuzz::Fail("the file cannot be read back as a zip");
            }
            content.append(buffer, got);
        }
        if (unzCloseCurrentFile(zip) != UNZ_OK) {  // checks the CRC
            quillbrook::fuzz::Fail("the file cannot be read back as a zip");
        }
        parts.emplace_back(name, content);
    }
    unzClose(zip);
    return parts;
}

QString unescape(QString text) {
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype at = 0;
    for (auto match = escape.globalMatch(text); match.hasNext();) {
        const auto found = match.next();
        out += text.mid(at, found.capturedStart() - at);
        out += QChar(static_cast<char16_t>(found.captured(1).toUInt(nullptr, 16)));
        at = found.capturedEnd();
    }
    return out + text.mid(at);
}

/// The texts of a sheet's <t> elements, in order; fails on XML that is not well-formed.
std::vector<QString> texts(const QByteArray& xml) {
    std::vector<QString> found;
    QXmlStreamReader reader(xml);
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == QLatin1String("t")) {
            found.push_back(unescape(reader.readElementText()));
        }
    }
    quillbrook::fuzz::Check(!reader.hasError(), "a part is not well-formed XML");
    return found;
}

bool validUtf8WithoutSurrogates(const std::string& text) {
    const QByteArray bytes = QByteArray::fromStdString(text);
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto sheets = parse(data, size);
    const quillbrook::fuzz::DescriptorGuard descriptors;
    const std::string path =
        QFile::encodeName(quillbrook::fuzz::WorkFolder() + QStringLiteral("/fuzz.xlsx")).toStdString();
    try {
        const Output output(path);
        WorkbookWriter writer(output.fd(), {size % 2 == 0, 2});
        for (std::size_t index = 0; index < sheets.size(); ++index) {
            const Cells& cells = sheets[index].second;
            writer.beginSheet(
                {sheets[index].first, static_cast<std::int64_t>(cells.rows.size()), 50, index == 0, 0});
            for (std::size_t row = 0; row < cells.rows.size(); ++row) {
                writer.beginRow(static_cast<std::int64_t>(row));
                for (std::size_t column = 0; column < cells.rows[row].size(); ++column) {
                    writer.text(static_cast<int>(column), cells.rows[row][column]);
                }
                writer.endRow();
            }
            writer.endSheet();
        }
        writer.finish();
    } catch (const quillbrook::xlsx::Error& error) {
        if (refusesTheInput(error.code())) {
            return 0;
        }
        throw;
    }
    std::size_t sheet = 0;
    for (const auto& [name, content] : entries(path)) {
        const std::vector<QString> read = texts(content);
        if (name.rfind("xl/worksheets/", 0) != 0) {
            continue;
        }
        std::vector<QString> expected;
        const Cells& cells = sheets.at(sheet++).second;
        bool comparable = true;
        for (const auto& row : cells.rows) {
            for (const std::string& text : row) {
                comparable = comparable && validUtf8WithoutSurrogates(text);
                expected.push_back(QString::fromStdString(text));
            }
        }
        quillbrook::fuzz::Check(!comparable || read == expected, "a cell's text did not come back as it was");
    }
    return 0;
}
