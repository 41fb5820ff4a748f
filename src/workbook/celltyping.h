#pragma once

#include "cellstore.h"

#include <string>
#include <string_view>

namespace quillbrook::workbook {

/// A field's kind taken on its own, and whether it is a code that makes its whole column one of codes.
struct FieldType {
    CellKind kind = CellKind::Empty;
    bool code = false;
};

/**
 * The kind a field of a text file becomes on its own. Only what keeps its value turns into a number, a date
 * or a date-time; everything else is text, exactly as written, including formulas, which an input file can
 * never inject.
 *
 * Numbers: an optional minus, digits with an optional fraction or a fraction alone (`.097`), an exponent
 * when it has a sign or the digits a point (`3.22E-07`), spaces around; at most 15 significant digits, or 16
 * or 17 when they are the shortest form of their double (what numpy and pandas write), so the value read
 * back is the value written; never negative zero, never beyond the spreadsheet's range.
 *
 * Codes: digits with a leading zero (`02124`), an integer of more than 15 digits (a spreadsheet keeps only
 * 15), letters and digits mixed (`5885E9`, `1E00`, `00A0`). They are text; those a spreadsheet would take
 * for a number are NumberText.
 *
 * Dates: a real calendar date yyyy-mm-dd from 1900 to 9999 (the spreadsheet has no earlier ones); date-times
 * the same date, a space or `T`, and hh:mm or hh:mm:ss.
 */
FieldType TypeField(std::string_view text);

/// TypeField's kind alone.
inline CellKind ClassifyField(std::string_view text) {
    return TypeField(text).kind;
}

/// The kind of a cell in a column of codes: a digit-only number is a code too, so it stays text.
CellKind KindInCodeColumn(std::string_view text, CellKind kind);

/// The digits after the decimal point a Number cell shows: those of its text, as far as the spreadsheet's
/// 15 significant digits go (in exponent form, those of the part before the exponent).
int NumberDecimals(std::string_view text);

/// Whether a Number cell's text is written with an exponent, which it is then shown with too.
bool InExponentForm(std::string_view text);

/// The value of a Number cell's text as a decimal the file format reads: without the spaces around it
/// and with a 0 before a leading point.
std::string NumberValue(std::string_view text);

struct IsoDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

/// The parts of a Date cell's text; all zero when the text is no date.
IsoDate ParseIsoDate(std::string_view text);

struct IsoDateTime {
    IsoDate date;
    int seconds = 0;            ///< of the day
    bool showsSeconds = false;  ///< the text gave the seconds
};

/// The parts of a DateTime cell's text; a zero year when the text is no date-time.
IsoDateTime ParseIsoDateTime(std::string_view text);

}  // namespace quillbrook::workbook
