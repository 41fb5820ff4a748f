// The encoding rule and the streaming decoder: reading in blocks of any size gives the text of a whole-file
// decode, the text is well-formed, and a file read from disk decides and decodes the same.
#include "fuzzsupport.h"
#include "platform/codepage.h"
#include "platform/textinput.h"

#include <string>

using namespace quillbrook;
using platform::DecidedEncoding;
using platform::EncodingRule;
using platform::TextEncoding;

namespace {

QString readWide(platform::ByteSource& source, const DecidedEncoding& decided, qsizetype block) {
    platform::TextReader reader(source, decided, block);
    QString text;
    while (reader.appendNext(text)) {
    }
    return text;
}

std::string readNarrow(platform::ByteSource& source, const DecidedEncoding& decided, qsizetype block) {
    platform::TextReader reader(source, decided, block);
    std::string text;
    for (std::string_view piece = reader.nextUtf8(); !piece.empty(); piece = reader.nextUtf8()) {
        fuzz::Check(static_cast<qsizetype>(piece.size()) <= block + 3, "a block larger than asked for");
        text += piece;
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    fuzz::DescriptorGuard descriptors;
    const auto rule = static_cast<EncodingRule>(data[0] % 5);
    const qsizetype block = 1 + data[1] % 64;
    const QByteArray bytes = fuzz::Bytes(data + 2, size - 2);

    const DecidedEncoding decided = platform::DecideEncoding(bytes, rule);
    const QString whole = platform::DecodeWholeText(bytes, rule);
    fuzz::Check(QStringView(whole).isValidUtf16(), "a lone surrogate in the text");

    platform::MemoryBytes source(bytes, block);
    fuzz::Check(platform::DecideEncoding(source, rule) == decided, "the rule depends on the block size");
    fuzz::Check(readWide(source, decided, block) == whole, "blocks decode differently from the whole");
    source.rewind();
    const std::string narrow = readNarrow(source, decided, block);
    fuzz::Check(platform::IsValidUtf8(QByteArrayView(narrow.data(), static_cast<qsizetype>(narrow.size()))),
                "UTF-8 output is not well-formed");
    fuzz::Check(
        platform::TextFromUtf8(QByteArrayView(narrow.data(), static_cast<qsizetype>(narrow.size()))) == whole,
        "UTF-8 output differs from the text");

    const QByteArray body = bytes.sliced(std::min<qsizetype>(decided.markLength, bytes.size()));
    if (decided.encoding == TextEncoding::Windows1252) {
        fuzz::Check(platform::EncodeWindows1252(whole) == body, "the code page does not round-trip");
    }
    if (decided.encoding == TextEncoding::Utf8 && decided.wellFormed) {
        fuzz::Check(whole.toUtf8() == body, "well-formed UTF-8 does not round-trip");
    }

    platform::RegularFile file(fuzz::WriteInput(QStringLiteral("in.txt"), bytes));
    fuzz::Check(platform::DecideEncoding(file, rule) == decided, "a file decides differently from memory");
    fuzz::Check(readWide(file, decided, platform::TextReader::DefaultBlockBytes) == whole,
                "a file decodes differently from memory");
    return 0;
}
