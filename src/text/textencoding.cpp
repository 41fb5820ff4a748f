/*
 * Decides a source's encoding under an EncodingRule: from its byte order mark where the rule looks
 * for one, and otherwise from the rule's fallback. Only the first four bytes are read up front.
 * The FF FE 00 00 case and the UTF-8 fallback scan further, block by block, carrying a cut unit or
 * character from one block to the next. Every path ends with a rewind, so the caller reads from
 * the start, and markLength says how many bytes to skip.
 */
#include "text/textencoding.h"

#include "base/utf8.h"

#include <QtEndian>

#include <array>
#include <cstring>

namespace quillbrook::text {

namespace {

constexpr qsizetype ScanBlockBytes = qsizetype{1} << 20;

bool startsWith(QByteArrayView head, QByteArrayView mark) {
    return head.size() >= mark.size() && head.first(mark.size()) == mark;
}

/// True when the rest of the source is a whole number of UTF-32 LE units, each a code point.
bool restIsUtf32LE(ByteSource& source) {
    // The 4 bytes beyond the block leave room for a cut unit carried in front of the next read.
    QByteArray block(ScanBlockBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        // Reading continues just after the four head bytes that DecideEncoding read, so only what
        // follows the mark is checked.
        const qsizetype got = source.read(block.data() + carried, ScanBlockBytes);
        if (got == 0) {
            // Bytes left over at the end mean the length is no multiple of 4, so UTF-16 LE is
            // chosen. Example: a mark plus 6 bytes leaves 2 carried and returns false.
            return carried == 0;
        }
        const qsizetype filled = carried + got;
        const qsizetype whole = filled - filled % 4;
        for (qsizetype at = 0; at < whole; at += 4) {
            const char32_t value = qFromLittleEndian<quint32>(block.constData() + at);
            if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
                return false;
            }
        }
        carried = filled - whole;
        std::memmove(block.data(), block.constData() + whole, static_cast<std::size_t>(carried));
    }
}

/// True when the whole source, from its start, is well-formed UTF-8.
bool isWellFormedUtf8(ByteSource& source) {
    // The rewind is needed because the head bytes were already read, and with no mark found they
    // belong to the text.
    source.rewind();
    QByteArray block(ScanBlockBytes + 4, Qt::Uninitialized);
    qsizetype carried = 0;
    for (;;) {
        const qsizetype got = source.read(block.data() + carried, ScanBlockBytes);
        const qsizetype filled = carried + got;
        const QByteArrayView bytes(block.constData(), filled);
        if (got == 0) {
            // At the end, a character still cut short is checked as it stands, so a truncated
            // sequence fails.
            return base::IsValidUtf8(bytes);
        }
        const qsizetype whole = base::CompleteUtf8Length(bytes);
        if (base::ValidUtf8Length(bytes.first(whole)) != whole) {
            return false;
        }
        carried = filled - whole;
        std::memmove(block.data(), block.constData() + whole, static_cast<std::size_t>(carried));
    }
}

DecidedEncoding decideByMark(ByteSource& source, QByteArrayView head, EncodingRule rule) {
    // The lengths are given explicitly because these marks contain zero bytes, which would end a
    // literal read as a string. Four-byte marks are tested before the two-byte ones that begin
    // them.
    if (startsWith(head, QByteArrayView("\x00\x00\xFE\xFF", 4))) {
        return {TextEncoding::Utf32BE, 4};
    }
    // FF FE 00 00 is also UTF-16 LE text that starts with U+0000.
    if (startsWith(head, QByteArrayView("\xFF\xFE\x00\x00", 4))) {
        return restIsUtf32LE(source) ? DecidedEncoding{TextEncoding::Utf32LE, 4, true}
                                     : DecidedEncoding{TextEncoding::Utf16LE, 2};
    }
    if (startsWith(head, "\xEF\xBB\xBF")) {
        return {TextEncoding::Utf8, 3};
    }
    if (startsWith(head, "\xFF\xFE")) {
        return {TextEncoding::Utf16LE, 2};
    }
    if (startsWith(head, "\xFE\xFF")) {
        return {TextEncoding::Utf16BE, 2};
    }
    switch (rule) {
        case EncodingRule::MarkElseUtf16LE:
            return {TextEncoding::Utf16LE, 0};
        case EncodingRule::MarkElseUtf8WhenValid:
            if (isWellFormedUtf8(source)) {
                return {TextEncoding::Utf8, 0, true};
            }
            break;
        default:
            break;
    }
    // This is also where a failed UTF-8 check lands. The result is flagged well-formed, as every
    // byte decodes under Windows-1252.
    return {TextEncoding::Windows1252, 0, true};
}

}  // namespace

DecidedEncoding DecideEncoding(ByteSource& source, EncodingRule rule) {
    std::array<char, 4> headBytes{};
    // head holds fewer than 4 bytes when the source is that short, and no mark longer than head
    // can match.
    const QByteArrayView head(headBytes.data(), ReadFully(source, headBytes.data(), 4));
    DecidedEncoding decided;
    switch (rule) {
        case EncodingRule::Windows1252:
            decided = {TextEncoding::Windows1252, 0, true};
            break;
        case EncodingRule::Utf8:
            // Under this rule a mark is skipped when present, but the bytes are not checked, so
            // they are not flagged well-formed.
            decided = {TextEncoding::Utf8, startsWith(head, "\xEF\xBB\xBF") ? 3 : 0};
            break;
        default:
            decided = decideByMark(source, head, rule);
            break;
    }
    // Every rule rewinds here, even one that read only the head, so the source is returned at its
    // first byte.
    source.rewind();
    return decided;
}

DecidedEncoding DecideEncoding(QByteArrayView bytes, EncodingRule rule) {
    MemoryBytes source(bytes);
    return DecideEncoding(source, rule);
}

}  // namespace quillbrook::text
