#include "csv/csvsplitter.h"

#include "csv/csvfield.h"

namespace quillbrook::csv {

DelimiterSniffer::DelimiterSniffer() : m_splitter(CsvSeparatorCandidates, m_seen) {}

void DelimiterSniffer::Seen::endField(char ending) {
    if (decided()) {
        return;
    }
    comma = comma || ending == ',';
    tab = tab || ending == '\t';
    semicolon = semicolon || ending == ';';
}

bool DelimiterSniffer::feed(std::string_view text) {
    if (!m_seen.decided()) {
        m_splitter.feed(text);
    }
    return m_seen.decided();
}

void DelimiterSniffer::finish() {
    if (!m_seen.decided()) {
        m_splitter.finish();
    }
}

char DelimiterSniffer::delimiter() const {
    if (m_seen.comma) {
        return ',';
    }
    return m_seen.tab ? '\t' : m_seen.semicolon ? ';' : ',';
}

}  // namespace quillbrook::csv
