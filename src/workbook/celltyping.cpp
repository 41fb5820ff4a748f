#include "celltyping.h"

namespace quillbrook::workbook {

namespace {

constexpr int MaxSignificantDigits = 15;  // what a double carries without change
constexpr int MaxDecimals = 30;           // the longest fraction a number format can show

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isNumber(std::string_view text) {
    std::size_t at = 0;
    if (at < text.size() && text[at] == '-') {
        ++at;
    }
    const std::size_t integerStart = at;
    while (at < text.size() && isDigit(text[at])) {
        ++at;
    }
    const std::size_t integerDigits = at - integerStart;
    if (integerDigits == 0 || (integerDigits > 1 && text[integerStart] == '0')) {
        return false;
    }
    std::size_t decimals = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        const std::size_t fractionStart = at;
        while (at < text.size() && isDigit(text[at])) {
            ++at;
        }
        decimals = at - fractionStart;
        if (decimals == 0) {
            return false;
        }
    }
    if (at != text.size() || decimals > static_cast<std::size_t>(MaxDecimals)) {
        return false;
    }
    int significant = 0;
    bool leading = true;
    for (std::size_t i = integerStart; i < text.size(); ++i) {
        if (text[i] == '.' || (leading && text[i] == '0')) {
            continue;
        }
        leading = false;
        ++significant;
    }
    // Negative zero would show as 0 and lose its sign.
    if (significant == 0 && text.front() == '-') {
        return false;
    }
    return significant <= MaxSignificantDigits;
}

int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

}  // namespace

IsoDate ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return {};
    }
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!isDigit(text[i])) {
            return {};
        }
    }
    const IsoDate date{twoDigits(text, 0) * 100 + twoDigits(text, 2), twoDigits(text, 5), twoDigits(text, 8)};
    // The spreadsheet's calendar starts in 1900 and ends in 9999.
    if (date.year < 1900 || date.month < 1 || date.month > 12 || date.day < 1) {
        return {};
    }
    static constexpr int daysInMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (date.year % 4 == 0 && date.year % 100 != 0) || date.year % 400 == 0;
    const int lastDay = daysInMonth[date.month - 1] + (date.month == 2 && leap ? 1 : 0);
    return date.day <= lastDay ? date : IsoDate{};
}

CellKind ClassifyField(std::string_view text) {
    if (text.empty()) {
        return CellKind::Empty;
    }
    const char first = text.front();
    if (!isDigit(first) && first != '-') {
        return CellKind::Text;
    }
    if (isNumber(text)) {
        return CellKind::Number;
    }
    return ParseIsoDate(text).year != 0 ? CellKind::Date : CellKind::Text;
}

int NumberDecimals(std::string_view text) {
    const auto point = text.find('.');
    return point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
}

}  // namespace quillbrook::workbook
