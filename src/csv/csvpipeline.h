#pragma once

#include "csv/csvsplitter.h"

#include <string>
#include <string_view>

namespace quillbrook::csv {

/// How one text is split by SplitText.
struct SplitPlan {
    /// The delimiter; 0 lets the text's first rows decide (see DelimiterSniffer).
    char delimiter = 0;
    /// A line break after the text, as when texts are joined: it ends the last row, or is an empty row of
    /// its own after a text that ended with one. A quote left open ends at the text's end instead of taking
    /// the break as its text.
    bool breakAfter = false;
};

/**
 * The one way a text becomes rows: the delimiter is decided from the first rows (unless the plan names
 * one), the text read until then is held and split once it is known, and every later piece is split as it
 * comes, so a file is read once whatever its size.
 *
 * `next()` gives the text's next piece of UTF-8 as a std::string_view, valid until the following call, and an
 * empty view at the end. The sink is a CsvSplitter sink. @return the delimiter used.
 *
 * Typical use:
 *     TextReader reader(file, encoding);
 *     const char delimiter = SplitText([&] { return reader.nextUtf8(); }, SplitPlan{}, sink);
 */
template <class NextPiece, class Sink>
char SplitText(NextPiece&& next, const SplitPlan& plan, Sink& sink) {
    std::string held;
    std::string_view piece = next();
    char delimiter = plan.delimiter;
    if (delimiter == 0) {
        DelimiterSniffer sniffer;
        while (!piece.empty() && !sniffer.feed(piece)) {
            held.append(piece);
            piece = next();
        }
        if (piece.empty()) {
            sniffer.finish();
        }
        delimiter = sniffer.delimiter();
    }
    CsvSplitter<Sink> splitter(std::string_view(&delimiter, 1), sink);
    splitter.feed(held);
    for (; !piece.empty(); piece = next()) {
        splitter.feed(piece);
    }
    if (plan.breakAfter && !splitter.inQuotedField()) {
        splitter.feed("\r\n");
    }
    splitter.finish();
    return delimiter;
}

}  // namespace quillbrook::csv
