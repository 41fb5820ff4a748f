#include "csv/csvsplitter.h"

#include "csv/csvfield.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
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

    /// The most common field count above one and how many rows have it.
    std::pair<int, int> commonFields() const {
        std::map<int, int> rowsByFields;
        for (const int fields : counter.rowFields) {
            ++rowsByFields[fields];
        }
        std::pair<int, int> best{0, 0};
        for (const auto& [fields, rows] : rowsByFields) {
            if (fields > 1 && rows >= best.second) {
                best = {fields, rows};
            }
        }
        return best;
    }

    /// How many rows share the most common field count, when that count is above one and at least half of
    /// the rows share it; 0 otherwise.
    int agreeingRows() const {
        const int best = commonFields().second;
        return 2 * static_cast<std::size_t>(best) >= counter.rowFields.size() ? best : 0;
    }

    /// How many rows split into more than one field, when at least half of the rows do; 0 otherwise.
    int splitRows() const {
        const auto split = static_cast<int>(std::count_if(counter.rowFields.begin(), counter.rowFields.end(),
                                                          [](int fields) { return fields > 1; }));
        return 2 * static_cast<std::size_t>(split) >= counter.rowFields.size() ? split : 0;
    }

    Counter counter;
    CsvSplitter<Counter> splitter;
};

DelimiterSniffer::DelimiterSniffer() {
    for (const char delimiter : CsvSeparatorCandidates) {
        m_candidates.push_back(std::make_unique<Candidate>(delimiter));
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
    // The larger share of a candidate's rows wins, then more rows, then more fields; a quote that a wrong
    // delimiter takes for the start of a field runs rows together, so the same text may give each candidate
    // its own rows. Strictly better wins, so comma, first of the candidates, keeps every tie.
    const auto mostRows = [this](int (Candidate::*rowsOf)() const) -> std::optional<std::size_t> {
        std::optional<std::size_t> best;
        std::int64_t bestRows = 0;
        std::int64_t bestTotal = 1;
        int bestFields = 0;
        for (std::size_t index = 0; index < m_candidates.size(); ++index) {
            const std::int64_t rows = (m_candidates[index].get()->*rowsOf)();
            const auto total = static_cast<std::int64_t>(m_candidates[index]->counter.rowFields.size());
            if (rows == 0) {
                continue;
            }
            const std::int64_t share = rows * bestTotal - bestRows * total;
            const int fields = m_candidates[index]->commonFields().first;
            if (!best || share > 0 || (share == 0 && rows > bestRows) ||
                (share == 0 && rows == bestRows && fields > bestFields)) {
                best = index;
                bestRows = rows;
                bestTotal = total;
                bestFields = fields;
            }
        }
        return best;
    };
    // A ragged table, whose rows agree on no number of fields, is still split by the delimiter that splits
    // most of its rows at all.
    const std::optional<std::size_t> best = mostRows(&Candidate::agreeingRows).has_value()
                                                ? mostRows(&Candidate::agreeingRows)
                                                : mostRows(&Candidate::splitRows);
    return CsvSeparatorCandidates[best.value_or(0)];
}

}  // namespace quillbrook::csv
