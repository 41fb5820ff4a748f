#pragma once

#include "cellstore.h"

#include <string_view>

namespace quillbrook::workbook {

/**
 * The kind a field of a text file becomes. Only what can be shown again exactly turns into a number or a
 * date: an optional minus, an integer part without leading zeros (a lone 0 is fine), an optional fraction, at
 * most 15 significant digits and 30 decimals, never negative zero; or a real calendar date yyyy-mm-dd from
 * 1900 to 9999. Everything else is text, including formulas, which an input file can never inject.
 */
CellKind ClassifyField(std::string_view text);

/// The digits after the decimal point of a Number cell's text, for its number format.
int NumberDecimals(std::string_view text);

struct IsoDate {
    int year = 0;
    int month = 0;
    int day = 0;
};

/// The parts of a Date cell's text; nullopt-like (all zero) when the text is no date.
IsoDate ParseIsoDate(std::string_view text);

}  // namespace quillbrook::workbook
