#pragma once

#include <array>
#include <cstring>
#include <string_view>

namespace quillbrook::csv {

/**
 * Splits CSV text, given as UTF-8 in pieces of any size, into fields and rows: RFC 4180 with the usual
 * spreadsheet tolerance. A quote opens a quoted field only at the start of a field; inside it a doubled quote
 * stands for one quote and delimiters and line ends are text; text after the closing quote belongs to the
 * same field; a quote inside an unquoted field is literal; a quote left open runs to the end of the text.
 * Rows end in CR LF, LF or CR.
 *
 * The sink receives `addText(const char*, std::size_t)` for the text of the open field (in pieces),
 * `endField(char ending)` with the delimiter that ended it or '\0' at the end of a row, and `endRow()`. An
 * empty line gives endRow() alone.
 *
 * Typical use:
 *     CsvSplitter splitter(",", sink);
 *     for (piece : text) splitter.feed(piece);
 *     splitter.finish();
 */
template <class Sink>
class CsvSplitter final {
public:
    /// Every character of `delimiters` (ASCII) ends a field.
    CsvSplitter(std::string_view delimiters, Sink& sink) : m_sink(sink) {
        for (const char delimiter : delimiters) {
            m_delimiter[static_cast<unsigned char>(delimiter)] = true;
            m_special[static_cast<unsigned char>(delimiter)] = true;
        }
        m_special['\r'] = true;
        m_special['\n'] = true;
    }

    void feed(std::string_view text) {
        const char* at = text.data();
        const char* const end = at + text.size();
        while (at < end) {
            switch (m_state) {
                case State::FieldStart:
                    if (m_swallowLineFeed) {
                        m_swallowLineFeed = false;
                        if (*at == '\n') {
                            ++at;
                            continue;
                        }
                    }
                    if (*at == '"') {
                        m_rowOpen = true;
                        m_state = State::Quoted;
                        ++at;
                        continue;
                    }
                    m_state = State::Unquoted;
                    [[fallthrough]];
                case State::Unquoted:
                    at = feedUnquoted(at, end);
                    break;
                case State::Quoted: {
                    const auto* quote =
                        static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
                    const char* runEnd = quote == nullptr ? end : quote;
                    m_sink.addText(at, static_cast<std::size_t>(runEnd - at));
                    at = quote == nullptr ? end : quote + 1;
                    if (quote != nullptr) {
                        m_state = State::QuoteInQuoted;
                    }
                    break;
                }
                case State::QuoteInQuoted:
                    if (*at == '"') {
                        m_sink.addText(at, 1);
                        m_state = State::Quoted;
                        ++at;
                    } else {
                        // Text after the closing quote belongs to the same field.
                        m_state = State::Unquoted;
                    }
                    break;
            }
        }
    }

    /// Ends the text: a quote left open, or a last row without a line end, closes here.
    void finish() {
        if (m_rowOpen) {
            m_sink.endField('\0');
            m_sink.endRow();
        }
        m_rowOpen = false;
        m_swallowLineFeed = false;
        m_state = State::FieldStart;
    }

    /// True while a quoted field is open: a line end fed now would be text of the field.
    bool inQuotedField() const { return m_state == State::Quoted; }

private:
    enum class State { FieldStart, Unquoted, Quoted, QuoteInQuoted };

    const char* feedUnquoted(const char* at, const char* end) {
        const char* run = at;
        while (run < end && !m_special[static_cast<unsigned char>(*run)]) {
            ++run;
        }
        if (run > at) {
            m_rowOpen = true;
            m_sink.addText(at, static_cast<std::size_t>(run - at));
        }
        if (run == end) {
            return end;
        }
        const char c = *run;
        if (m_delimiter[static_cast<unsigned char>(c)]) {
            m_sink.endField(c);
            m_rowOpen = true;
        } else {
            if (m_rowOpen) {
                m_sink.endField('\0');
            }
            m_sink.endRow();
            m_rowOpen = false;
            m_swallowLineFeed = c == '\r';
        }
        m_state = State::FieldStart;
        return run + 1;
    }

    Sink& m_sink;
    std::array<bool, 256> m_special{};
    std::array<bool, 256> m_delimiter{};
    State m_state = State::FieldStart;
    bool m_rowOpen = false;
    bool m_swallowLineFeed = false;
};

/**
 * Decides a CSV text's delimiter from its first row, split by the rules of CsvSplitter: a comma, unless that
 * row holds no comma outside quotes and does hold a tab (then tab) or a semicolon (then semicolon). A row
 * whose quote stays open runs to the end of the text.
 */
class DelimiterSniffer final {
public:
    DelimiterSniffer();

    /// Returns true once the first row has ended and the answer is known.
    bool feed(std::string_view text);
    /// The answer; call finish() first when the text ended before the first row did.
    char delimiter() const;
    void finish();

private:
    struct Seen {
        bool comma = false;
        bool tab = false;
        bool semicolon = false;
        bool rowEnded = false;

        void addText(const char*, std::size_t) {}
        void endField(char ending);
        void endRow() { rowEnded = true; }
        /// A comma outside quotes wins whatever follows, so the rest of a long first row is never read.
        bool decided() const { return rowEnded || comma; }
    };

    Seen m_seen;
    CsvSplitter<Seen> m_splitter;
};

}  // namespace quillbrook::csv
