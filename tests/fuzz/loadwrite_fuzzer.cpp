// LoadFileText and WriteTextPiece: the text read is what the encoding rule gives, and what is read, written
// and read again is the same text; the spreadsheet component reads the temporary file as what it was
// written as.
#include "fuzzsupport.h"
#include "import/encoding.h"
#include "text/textdecoder.h"

#include <QFile>

using namespace quillbrook;
using import::Rftsfso;
using import::UnmarkedText;
using text::EncodingRule;

namespace {

// Joins the pieces LoadFileText returned while checking its rules. No piece before the last may be
// empty, and none may end in a high surrogate, so a surrogate pair is never split between two
// pieces.
QString joined(const std::vector<QString>& pieces) {
    QString text;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const bool last = index + 1 == pieces.size();
        fuzz::Check(last || !pieces[index].isEmpty(), "an empty piece before the last");
        fuzz::Check(last || !pieces[index].back().isHighSurrogate(), "a piece ends inside a character");
        text += pieces[index];
    }
    return text;
}

// A file that cannot be opened aborts the run through Check instead of reading as empty.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    fuzz::Check(file.open(QIODevice::ReadOnly), "the temporary file cannot be read");
    return file.readAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    fuzz::DescriptorGuard descriptors;
    // The first byte picks the mode and is not written to the file: an even byte reads unmarked
    // text as bytes, an odd one as UTF-8 when it is valid.
    const bool bytesMode = data[0] % 2 == 0;
    const QByteArray bytes = fuzz::Bytes(data + 1, size - 1);
    const auto fileSystem = platform::CreateFileSystemObject();
    const QString source = fuzz::WriteInput(QStringLiteral("source.csv"), bytes);

    Rftsfso text(*fileSystem, bytesMode ? UnmarkedText::Bytes : UnmarkedText::Utf8WhenValid);
    const std::vector<QString> pieces = text.LoadFileText(source);
    const QString read = joined(pieces);
    // Each reader mode must match one whole-text rule exactly: Bytes pairs with
    // MarkElseWindows1252, and Utf8WhenValid with MarkElseUtf8WhenValid.
    const EncodingRule rule =
        bytesMode ? EncodingRule::MarkElseWindows1252 : EncodingRule::MarkElseUtf8WhenValid;
    fuzz::Check(read == text::DecodeWholeText(bytes, rule), "the text is not what the rule gives");
    if (!bytesMode) {
        return 0;  // one-sheet mode writes its joined file itself
    }

    const QString temp = fuzz::WorkFolder() + QStringLiteral("/1.csv");
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        // Every piece goes to the same temporary path, with the third argument counting pieces
        // from 1.
        text.WriteTextPiece(pieces[index], temp, static_cast<int>(index) + 1);
    }
    const QByteArray written = contentOf(temp);
    // A fresh bytes-mode reader must load the written file as the same text and report the same
    // Unicode and UTF-8 flags as the first reader.
    Rftsfso again(*fileSystem, UnmarkedText::Bytes);
    fuzz::Check(joined(again.LoadFileText(temp)) == read, "read, written and read again differs");
    fuzz::Check(again.IsUnicodeFile() == text.IsUnicodeFile() && again.IsUtf8File() == text.IsUtf8File(),
                "the temporary file reads in another mode");
    // A file taken as Unicode or UTF-8 must decode back to the same text under the UTF-8 rule. For
    // any other file, the written bytes must equal the original input.
    if (text.IsUnicodeFile() || text.IsUtf8File()) {
        fuzz::Check(text::DecodeWholeText(written, EncodingRule::MarkElseUtf8WhenValid) == read,
                    "the component reads the temporary file as something else");
    } else {
        fuzz::Check(written == bytes, "a file without a mark is not written back byte for byte");
    }
    return 0;
}
