/*
 * Maps each ErrorCode to one fixed English sentence and builds from it the text an Error returns
 * from what(). ErrorText serves both the exception's constructor and any caller that only holds a
 * code; the constructor then appends the system's description of a kept errno, so both texts begin
 * the same way.
 */
#include "error.h"

#include <cstring>

namespace quillbrook::xlsx {

const char* ErrorText(ErrorCode code) {
    switch (code) {
        case ErrorCode::None:
            return "no error";
        case ErrorCode::CallOrder:
            return "the workbook writer was called out of order";
        case ErrorCode::RowOutOfRange:
            return "a sheet has at most 1,048,576 rows";
        case ErrorCode::RowNotAscending:
            return "rows are written in ascending order";
        case ErrorCode::ColumnOutOfRange:
            return "a sheet has at most 16,384 columns";
        case ErrorCode::ColumnNotAscending:
            return "the cells of a row are written in ascending columns";
        case ErrorCode::TextTooLong:
            return "a cell holds at most 32,767 characters";
        case ErrorCode::DecimalsOutOfRange:
            return "a number is shown with 0 to 30 decimals";
        case ErrorCode::NotANumber:
            return "a number is not a finite decimal";
        case ErrorCode::DateOutOfRange:
            return "a date lies outside 1900-01-01 to 9999-12-31 or does not exist";
        case ErrorCode::SheetNameEmpty:
            return "a sheet name cannot be empty";
        case ErrorCode::SheetNameCharacter:
            return "a sheet name holds a character a workbook file cannot hold";
        case ErrorCode::SheetNameTooLong:
            return "a sheet name has at most 31 characters";
        case ErrorCode::SheetTooLarge:
            return "a sheet is too large for its size hint";
        case ErrorCode::ThreadNotStarted:
            return "a compression thread could not be started";
        case ErrorCode::DeflateFailed:
            return "the deflate library failed";
        case ErrorCode::ZipFailed:
            return "the zip library failed";
        case ErrorCode::WriteFailed:
            return "the file could not be written";
    }
    // Reached only by a value outside the enumerators, such as an integer cast to ErrorCode; every
    // named code returns inside the switch.
    return "unknown error";
}

Error::Error(ErrorCode code, int systemError)
    : m_code(code), m_systemError(systemError), m_text(ErrorText(code)) {
    // Zero means no system call failed and the text is the code's alone; any other errno adds ": "
    // and strerror's description of it.
    if (systemError != 0) {
        m_text += ": ";
        m_text += std::strerror(systemError);
    }
}

}  // namespace quillbrook::xlsx
