#pragma once

#include <exception>
#include <string>

namespace quillbrook::xlsx {

/// Why a call of the writer failed. Each value has one text, given by ErrorText().
enum class ErrorCode {
    None,              ///< No error.
    CallOrder,         ///< A call came out of order: sheet, rows and cells open and end in turn, finish last.
    RowOutOfRange,     ///< A row below 0 or at 1,048,576 or above (or a sheet of more rows).
    RowNotAscending,   ///< A row at or above the row before it.
    ColumnOutOfRange,  ///< A column below 0 or at 16,384 or above (or a sheet of more columns).
    ColumnNotAscending,  ///< A column at or left of the cell before it in its row.
    TextTooLong,         ///< A cell's text of more than 32,767 UTF-16 units.
    DecimalsOutOfRange,  ///< A number shown with fewer than 0 or more than 30 decimals.
    NotANumber,      ///< A number that is not finite, or whose text is empty or holds a byte no number has.
    DateOutOfRange,  ///< A date outside 1900-01-01 to 9999-12-31, or a day its month does not have.
    SheetNameEmpty,  ///< A sheet name with no character.
    SheetNameCharacter,  ///< A sheet name holding a control character or bytes that are no UTF-8.
    SheetNameTooLong,    ///< A sheet name of more than 31 UTF-16 units.
    SheetTooLarge,       ///< A sheet of 4 GiB or more of XML whose size hint did not ask for zip64.
    ThreadNotStarted,    ///< A compression thread could not be started; the system's errno is kept.
    DeflateFailed,       ///< The deflate library refused a block.
    ZipFailed,           ///< The zip library failed without a failing system call.
    WriteFailed,         ///< Writing or positioning the output file failed; the system's errno is kept.
};

/// The one-line text of an error code, in English, without a final full stop.
const char* ErrorText(ErrorCode code);

/**
 * The writer's one exception: an ErrorCode and, where a system call failed, its errno. what() is the code's
 * text, followed by the system's own text for the errno (": No space left on device") when there is one.
 */
class Error final : public std::exception {
public:
    explicit Error(ErrorCode code, int systemError = 0);

    ErrorCode code() const noexcept { return m_code; }
    /// The errno of the failing system call, or 0.
    int systemError() const noexcept { return m_systemError; }
    const char* what() const noexcept override { return m_text.c_str(); }

private:
    ErrorCode m_code;
    int m_systemError;
    std::string m_text;
};

}  // namespace quillbrook::xlsx
