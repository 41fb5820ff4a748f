#pragma once

#include <string>
#include <string_view>

namespace quillbrook::csv {

/// The characters a CSV reader's delimiter test may take as the separator, in the order that breaks its
/// ties: comma, tab, semicolon and `|`.
inline constexpr std::string_view CsvSeparatorCandidates = ",\t;|";

/**
 * Appends one field of a CSV row (UTF-8 in, UTF-8 out), quoted as RFC 4180 asks, with the quote doubled,
 * whenever the field holds a quote, CR, LF or any of CsvSeparatorCandidates. Quoting the candidates that are
 * not the separator too means a reader that tests the first rows for their separator never mistakes a field
 * for one, so what is written reads back as the same fields whichever separator it picks.
 */
void AppendCsvField(std::string& out, std::string_view field);

}  // namespace quillbrook::csv
