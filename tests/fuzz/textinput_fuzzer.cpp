// The encoding rule and the streaming decoder: reading in blocks of any size gives the text of a whole-file
// decode, the text is well-formed, and a file read from disk decides and decodes the same.
#include "base/utf8.h"
#include "fuzzsupport.h"
#include "text/codepage.h"
#include "text/regularfile.h"
#include "text/textdecoder.h"
#include "text/textencoding.h"

#include <string>

using namespace quillbrook;
using text::DecidedEncoding;
using text::EncodingRule;
using text::TextEncoding;

namespace {

// All the work happens in the loop condition: appendNext adds the next decoded block to text until
// it returns false.
QString readWide(text::ByteSource& source, const DecidedEncoding& decided, qsizetype block) {
    text::TextReader reader(source, decided, block);
    QString text;
    while (reader.appendNext(text)) {
    }
    return text;
}

// The loop stops at the first empty view, so an empty piece before the end would drop the rest of
// the text and fail the later comparison with whole.
std::string readNarrow(text::ByteSource& source, const DecidedEncoding& decided, qsizetype block) {
    text::TextReader reader(source, decided, block);
    std::string text;
    for (std::string_view piece = reader.nextUtf8(); !piece.empty(); piece = reader.nextUtf8()) {
        // Well-formed UTF-8 is handed out as read: never more than a block and the rest of a character.
        fuzz::Check(!decided.wellFormed || decided.encoding != TextEncoding::Utf8 ||
                        static_cast<qsizetype>(piece.size()) <= block + 3,
                    "a block larger than asked for");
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
    // The first byte picks a rule value from 0 to 4, and the second a block size from 1 to 64
    // bytes; the remaining bytes are the file.
    const auto rule = static_cast<EncodingRule>(data[0] % 5);
    const qsizetype block = 1 + data[1] % 64;
    const QByteArray bytes = fuzz::Bytes(data + 2, size - 2);

    const DecidedEncoding decided = text::DecideEncoding(bytes, rule);
    const QString whole = text::DecodeWholeText(bytes, rule);
    // Any input must decode to valid UTF-16, even when its bytes are malformed in the chosen
    // encoding.
    fuzz::Check(QStringView(whole).isValidUtf16(), "a lone surrogate in the text");

    text::MemoryBytes source(bytes, block);
    // MemoryBytes serves the bytes in blocks of this size, so the decision must not depend on
    // where a block ends.
    fuzz::Check(text::DecideEncoding(source, rule) == decided, "the rule depends on the block size");
    fuzz::Check(readWide(source, decided, block) == whole, "blocks decode differently from the whole");
    // The wide read consumed the source; rewind starts the UTF-8 read from the first byte again.
    source.rewind();
    const std::string narrow = readNarrow(source, decided, block);
    fuzz::Check(base::IsValidUtf8(QByteArrayView(narrow.data(), static_cast<qsizetype>(narrow.size()))),
                "UTF-8 output is not well-formed");
    fuzz::Check(
        text::TextFromUtf8(QByteArrayView(narrow.data(), static_cast<qsizetype>(narrow.size()))) == whole,
        "UTF-8 output differs from the text");

    // The body is the bytes after the markLength bytes of the mark; min keeps the slice in range
    // if markLength is more than the byte count.
    const QByteArray body = bytes.sliced(std::min<qsizetype>(decided.markLength, bytes.size()));
    // A Windows-1252 decode must be reversible: encoding the text again must give back every body
    // byte.
    if (decided.encoding == TextEncoding::Windows1252) {
        fuzz::Check(text::EncodeWindows1252(whole) == body, "the code page does not round-trip");
    }
    // Only well-formed UTF-8 is held to a byte-for-byte round trip; malformed input is left out of
    // this check.
    if (decided.encoding == TextEncoding::Utf8 && decided.wellFormed) {
        fuzz::Check(whole.toUtf8() == body, "well-formed UTF-8 does not round-trip");
    }

    // The same bytes on disk, read through RegularFile in the reader's default block size, must
    // decide and decode just as they did from memory.
    text::RegularFile file(fuzz::WriteInput(QStringLiteral("in.txt"), bytes));
    fuzz::Check(text::DecideEncoding(file, rule) == decided, "a file decides differently from memory");
    fuzz::Check(readWide(file, decided, text::TextReader::DefaultBlockBytes) == whole,
                "a file decodes differently from memory");
    return 0;
}
