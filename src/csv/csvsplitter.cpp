#include "csv/csvsplitter.h"

#include <algorithm>
#include <map>
#include <vector>

namespace quillbrook::csv {

/// One delimiter's split of the sample: the number of fields of each row.
struct DelimiterSniffer::Candidate {
    struct Counter {
        std::vector<int> rowFields;
        int fields = 0;
        bool rowOpen = false;

        void addText(const char*, std::size_t) { rowOpen = true; }
        void endField(char) {
            ++fields;
            rowOpen = true;
        }
        void endRow() {
            // An empty line gives no field at all and does not vote; rows beyond the sample do not either.
            if (fields > 0 && rowFields.size() < static_cast<std::size_t>(SampleRows)) {
                rowFields.push_back(fields);
            }
            fields = 0;
            rowOpen = false;
        }
    };

    explicit Candidate(char delimiter) : splitter(std::string_view(&delimiter, 1), counter) {}

    /// How many rows share the most common field count, when that count is above one and at least half of
    /// the rows share it; 0 otherwise.
    int agreeingRows() const {
        std::map<int, int> rowsByFields;
        for (const int fields : counter.rowFields) {
            ++rowsByFields[fields];
        }
        int best = 0;
        for (const auto& [fields, rows] : rowsByFields) {
            if (fields > 1 && rows > best) {
                best = rows;
            }
        }
        return 2 * static_cast<std::size_t>(best) >= counter.rowFields.size() ? best : 0;
    }

    Counter counter;
    CsvSplitter<Counter> splitter;
};

DelimiterSniffer::DelimiterSniffer() {
    for (std::size_t index = 0; index < m_candidates.size(); ++index) {
        m_candidates[index] = std::make_unique<Candidate>(DelimiterCandidates[index]);
    }
}

DelimiterSniffer::~DelimiterSniffer() = default;

std::string_view DelimiterSniffer::skipPreamble(std::string_view text) {
    std::size_t at = 0;
    while (m_inPreamble && at < text.size()) {
        const char c = text[at];
        if (m_atLineStart) {
            if (c != '#') {
                m_inPreamble = false;
                break;
            }
            m_atLineStart = false;
        } else if (c == '\n' || c == '\r') {
            m_atLineStart = true;
        }
        ++at;
    }
    return text.substr(at);
}

bool DelimiterSniffer::feed(std::string_view text) {
    if (m_decided) {
        return true;
    }
    text = skipPreamble(text);
    if (text.empty()) {
        return false;
    }
    // A sample too large for the bound ends inside it: whatever rows have ended by then decide.
    const std::size_t room = SampleBytes - m_bytes;
    const bool lastPiece = text.size() >= room;
    text = text.substr(0, room);
    m_bytes += text.size();
    for (auto& candidate : m_candidates) {
        candidate->splitter.feed(text);
    }
    const auto rowsSeen = [this] {
        std::size_t rows = 0;
        for (const auto& candidate : m_candidates) {
            rows = std::max(rows, candidate->counter.rowFields.size());
        }
        return rows;
    };
    m_decided = lastPiece || rowsSeen() >= static_cast<std::size_t>(SampleRows);
    if (m_decided) {
        // The cut-off last row counts only when it is all there is.
        for (auto& candidate : m_candidates) {
            if (candidate->counter.rowFields.empty() && candidate->counter.rowOpen) {
                candidate->splitter.finish();
            }
        }
    }
    return m_decided;
}

void DelimiterSniffer::finish() {
    if (m_decided) {
        return;
    }
    for (auto& candidate : m_candidates) {
        candidate->splitter.finish();
    }
    m_decided = true;
}

char DelimiterSniffer::delimiter() const {
    std::size_t best = 0;
    int bestRows = 0;
    // Strictly more agreeing rows wins, so comma, first of the candidates, keeps every tie.
    for (std::size_t index = 0; index < m_candidates.size(); ++index) {
        const int rows = m_candidates[index]->agreeingRows();
        if (rows > bestRows) {
            best = index;
            bestRows = rows;
        }
    }
    return DelimiterCandidates[best];
}

}  // namespace quillbrook::csv
