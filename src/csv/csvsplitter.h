#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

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
 * Decides a CSV text's delimiter from a bounded sample of its first rows. Each of comma, tab, semicolon and
 * `|` splits the sample by the rules of CsvSplitter; the one whose rows most often hold the same number of
 * fields, that number being more than one and held by at least half of the rows, wins. When no candidate
 * splits the rows so consistently (a ragged table), the one that splits most rows into more than one field
 * wins, when it splits at least half of them. Between equals, the one splitting into more fields wins; comma
 * wins a tie and when no candidate splits the rows. Lines starting with `#` before the table (a preamble of
 * comments) and empty lines do not vote, so a commented header or a comma in one line of a tab table does not
 * decide. A row the sample cuts off votes only when it is the sample's only row.
 *
 * Typical use:
 *     DelimiterSniffer sniffer;
 *     while (!sniffer.feed(piece)) piece = next();   // or finish() when the text ends first
 *     splitAt(sniffer.delimiter());
 */
class DelimiterSniffer final {
public:
    /// The rows and bytes a decision looks at, at most.
    static constexpr int SampleRows = 200;
    static constexpr std::size_t SampleBytes = std::size_t{1} << 20;

    DelimiterSniffer();
    ~DelimiterSniffer();
    DelimiterSniffer(const DelimiterSniffer&) = delete;
    DelimiterSniffer& operator=(const DelimiterSniffer&) = delete;

    /// Returns true once the sample is complete and the answer is known; later text is not looked at.
    bool feed(std::string_view text);
    /// Ends the text early: the rows seen so far decide.
    void finish();
    /// The answer; call finish() first when the text ended before the sample did.
    char delimiter() const;

private:
    struct Candidate;

    std::string_view skipPreamble(std::string_view text);

    std::vector<std::unique_ptr<Candidate>> m_candidates;  ///< one for each of CsvSeparatorCandidates
    bool m_inPreamble = true;
    bool m_atLineStart = true;
    std::size_t m_bytes = 0;
    bool m_decided = false;
};

}  // namespace quillbrook::csv
