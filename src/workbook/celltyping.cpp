#include "celltyping.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <system_error>

namespace quillbrook::workbook {

namespace {

constexpr int MaxSignificantDigits = 15;       // what the spreadsheet keeps of a number
constexpr int MaxWrittenDigits = 40;           // more digits than any program writes of a double
constexpr std::size_t MaxShortestDigits = 17;  // the most a double's shortest form needs
constexpr int MaxDecimals = 30;                // the longest fraction a number format can show
constexpr double LargestNumber = 9.99999999999999e307;
constexpr double SmallestNumber = 2.2250738585072014e-308;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool allDigits(std::string_view text) {
    for (const char c : text) {
        if (!isDigit(c)) {
            return false;
        }
    }
    return !text.empty();
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

/// The parts of a decimal written as `-?(digits(.digits)?|.digits)([eE][+-]?digits)?`.
struct Decimal {
    std::string_view integer;
    std::string_view fraction;
    bool point = false;
    bool negative = false;
    bool exponent = false;
    bool exponentSigned = false;
    int exponentValue = 0;
};

bool parseDecimal(std::string_view text, Decimal& decimal) {
    std::size_t at = 0;
    const auto digitsFrom = [&text](std::size_t from) {
        std::size_t end = from;
        while (end < text.size() && isDigit(text[end])) {
            ++end;
        }
        return end;
    };
    if (at < text.size() && text[at] == '-') {
        decimal.negative = true;
        ++at;
    }
    std::size_t end = digitsFrom(at);
    decimal.integer = text.substr(at, end - at);
    at = end;
    if (at < text.size() && text[at] == '.') {
        decimal.point = true;
        end = digitsFrom(at + 1);
        decimal.fraction = text.substr(at + 1, end - at - 1);
        at = end;
        // "1." and a lone "." are no numbers a data file writes.
        if (decimal.fraction.empty()) {
            return false;
        }
    }
    if (decimal.integer.empty() && decimal.fraction.empty()) {
        return false;
    }
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        decimal.exponent = true;
        ++at;
        if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
            decimal.exponentSigned = true;
            ++at;
        }
        end = digitsFrom(at);
        if (end == at || end - at > 4) {
            return false;
        }
        std::from_chars(text.data() + at, text.data() + end, decimal.exponentValue);
        at = end;
    }
    return at == text.size();
}

/// The significant digits of a decimal, from its first non-zero digit to its last non-zero one.
std::string significantDigits(std::string_view integer, std::string_view fraction) {
    std::string digits(integer);
    digits.append(fraction);
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) {
        return {};
    }
    return digits.substr(first, digits.find_last_not_of('0') - first + 1);
}

/// The significant digits of a double written with `digits` of them.
std::string digitsOfDouble(double value, int digits) {
    char form[64];
    const auto written =
        std::to_chars(form, form + sizeof form, value, std::chars_format::scientific, digits - 1);
    const std::string_view mantissa = std::string_view(form, static_cast<std::size_t>(written.ptr - form))
                                          .substr(0, std::string_view(form).find('e'));
    const auto point = mantissa.find('.');
    return significantDigits(mantissa.substr(0, point), point == std::string_view::npos
                                                            ? std::string_view()
                                                            : mantissa.substr(point + 1));
}

/// Whether the decimal's value comes back from a double unchanged: 15 digits always do; more only when the
/// double written with as many digits gives them again, as the 17 digits of numpy and pandas and the 19 of
/// a "%.18e" format do.
bool keepsItsValue(std::string_view text, const Decimal& decimal) {
    // Most numbers are plain decimals of few digits, well inside the range: nothing needs parsing.
    if (!decimal.exponent &&
        decimal.integer.size() + decimal.fraction.size() <= static_cast<std::size_t>(MaxSignificantDigits)) {
        return true;
    }
    const std::string digits = significantDigits(decimal.integer, decimal.fraction);
    double value = 0;
    const char* begin = text.data() + (decimal.negative ? 1 : 0);
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
        return false;
    }
    if (value != 0 && (value > LargestNumber || value < SmallestNumber)) {
        return false;
    }
    if (static_cast<int>(digits.size()) <= MaxSignificantDigits) {
        return true;
    }
    if (static_cast<int>(digits.size()) > MaxWrittenDigits) {
        return false;
    }
    return digitsOfDouble(value, static_cast<int>(digits.size())) == digits;
}

/// The field taken as a number, or as one of the texts that look like one.
FieldType typeNumeric(std::string_view text) {
    const std::string_view value = trimmed(text);
    if (allDigits(value)) {
        // A spreadsheet keeps 15 digits of a number, so a longer integer is an identifier; a leading zero
        // would be lost.
        const bool code = value.size() > static_cast<std::size_t>(MaxSignificantDigits) ||
                          (value.size() > 1 && value.front() == '0');
        return code ? FieldType{CellKind::NumberText, true} : FieldType{CellKind::Number, false};
    }
    Decimal decimal;
    // Digits, E and digits with neither a point nor a sign are written as identifiers (`5885E9`, `1E00`),
    // never by a program writing a number.
    if (!parseDecimal(value, decimal) || (decimal.exponent && !decimal.exponentSigned && !decimal.point)) {
        return {CellKind::Text, false};
    }
    const bool leadingZero = decimal.integer.size() > 1 && decimal.integer.front() == '0';
    const bool tooManyDecimals =
        !decimal.exponent && decimal.fraction.size() > static_cast<std::size_t>(MaxDecimals);
    const bool integerTooLong = !decimal.point && !decimal.exponent &&
                                decimal.integer.size() > static_cast<std::size_t>(MaxSignificantDigits);
    if (leadingZero || tooManyDecimals || integerTooLong || !keepsItsValue(value, decimal)) {
        // It reads as a number but would not come back as written.
        return {CellKind::NumberText, false};
    }
    return {CellKind::Number, false};
}

/// Letters and digits mixed, as identifiers are written (`5885E9`, `00A0`, `B12`).
bool isMixedCode(std::string_view text) {
    bool digit = false;
    bool letter = false;
    for (const char c : text) {
        if (isDigit(c)) {
            digit = true;
        } else if (isLetter(c)) {
            letter = true;
        } else {
            return false;
        }
    }
    return digit && letter;
}

/// Digits, an E and digits: what a spreadsheet would read as a number in exponent form.
bool looksLikeExponentNumber(std::string_view text) {
    const auto e = text.find_first_of("eE");
    return e != std::string_view::npos && e > 0 && allDigits(text.substr(0, e)) &&
           allDigits(text.substr(e + 1));
}

int twoDigits(std::string_view text, std::size_t at) {
    return (text[at] - '0') * 10 + (text[at + 1] - '0');
}

bool digitsAt(std::string_view text, std::initializer_list<std::size_t> positions) {
    for (const std::size_t at : positions) {
        if (at >= text.size() || !isDigit(text[at])) {
            return false;
        }
    }
    return true;
}

}  // namespace

IsoDate ParseIsoDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !digitsAt(text, {0, 1, 2, 3, 5, 6, 8, 9})) {
        return {};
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

IsoDateTime ParseIsoDateTime(std::string_view text) {
    // yyyy-mm-dd hh:mm or yyyy-mm-ddThh:mm:ss
    if ((text.size() != 16 && text.size() != 19) || (text[10] != ' ' && text[10] != 'T') || text[13] != ':' ||
        !digitsAt(text, {11, 12, 14, 15})) {
        return {};
    }
    IsoDateTime dateTime;
    dateTime.showsSeconds = text.size() == 19;
    if (dateTime.showsSeconds && (text[16] != ':' || !digitsAt(text, {17, 18}))) {
        return {};
    }
    const int hours = twoDigits(text, 11);
    const int minutes = twoDigits(text, 14);
    const int seconds = dateTime.showsSeconds ? twoDigits(text, 17) : 0;
    if (hours > 23 || minutes > 59 || seconds > 59) {
        return {};
    }
    dateTime.date = ParseIsoDate(text.substr(0, 10));
    dateTime.seconds = hours * 3600 + minutes * 60 + seconds;
    return dateTime.date.year != 0 ? dateTime : IsoDateTime{};
}

FieldType TypeField(std::string_view text) {
    if (text.empty()) {
        return {CellKind::Empty, false};
    }
    const char first = text.front();
    if (isDigit(first) || first == '-' || first == '.' || first == ' ') {
        const FieldType numeric = typeNumeric(text);
        if (numeric.kind != CellKind::Text) {
            return numeric;
        }
        if (ParseIsoDate(text).year != 0) {
            return {CellKind::Date, false};
        }
        if (ParseIsoDateTime(text).date.year != 0) {
            return {CellKind::DateTime, false};
        }
    }
    if (isMixedCode(text)) {
        return {looksLikeExponentNumber(text) ? CellKind::NumberText : CellKind::Text, true};
    }
    return {CellKind::Text, false};
}

CellKind KindInCodeColumn(std::string_view text, CellKind kind) {
    return kind == CellKind::Number && allDigits(text) ? CellKind::NumberText : kind;
}

int NumberDecimals(std::string_view text) {
    Decimal decimal;
    if (!parseDecimal(trimmed(text), decimal)) {
        return 0;
    }
    const auto decimals = static_cast<int>(decimal.fraction.size());
    if (decimal.integer.size() + decimal.fraction.size() <= static_cast<std::size_t>(MaxSignificantDigits)) {
        return decimals;
    }
    const auto digits = static_cast<int>(significantDigits(decimal.integer, decimal.fraction).size());
    // Beyond 15 significant digits the spreadsheet shows zeros, so those places are not shown.
    return digits > MaxSignificantDigits ? std::max(decimals - (digits - MaxSignificantDigits), 0) : decimals;
}

bool InExponentForm(std::string_view text) {
    return text.find_first_of("eE") != std::string_view::npos;
}

std::string NumberValue(std::string_view text) {
    const std::string_view value = trimmed(text);
    // Most numbers are written as the file format reads them already.
    if (value.size() == text.size() && !value.empty() && isDigit(value.front()) &&
        value.size() <= MaxShortestDigits && (value.front() != '0' || value.size() == 1 || value[1] == '.')) {
        return std::string(text);
    }
    Decimal decimal;
    if (parseDecimal(value, decimal)) {
        const std::string digits = significantDigits(decimal.integer, decimal.fraction);
        // Zero has no sign in a spreadsheet; more digits than a double's shortest form are its noise.
        if (digits.empty()) {
            return "0";
        }
        if (digits.size() > MaxShortestDigits) {
            double number = 0;
            std::from_chars(value.data() + (decimal.negative ? 1 : 0), value.data() + value.size(), number);
            char shortest[32];
            const auto written =
                std::to_chars(shortest, shortest + sizeof shortest, decimal.negative ? -number : number);
            return std::string(shortest, written.ptr);
        }
    }
    std::string out;
    out.reserve(value.size() + 1);
    std::size_t at = 0;
    if (!value.empty() && value.front() == '-') {
        out += '-';
        at = 1;
    }
    if (at < value.size() && value[at] == '.') {
        out += '0';
    }
    out.append(value.substr(at));
    return out;
}

}  // namespace quillbrook::workbook
