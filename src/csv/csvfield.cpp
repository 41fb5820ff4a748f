/*
 * Writes one CSV field, quoted only when its bytes could be misread as a quote, a line break or
 * any candidate separator.
 */
#include "csv/csvfield.h"

namespace quillbrook::csv {

namespace {

bool needsQuotes(std::string_view field) {
    return field.find_first_of("\"\r\n") != std::string_view::npos ||
           field.find_first_of(CsvSeparatorCandidates) != std::string_view::npos;
}

}  // namespace

void AppendCsvField(std::string& out, std::string_view field) {
    if (!needsQuotes(field)) {
        out.append(field);
        return;
    }
    out += '"';
    for (const char c : field) {
        // A quote is doubled, so a"b becomes "a""b" with the outer quotes added.
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace quillbrook::csv
