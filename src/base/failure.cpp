/*
 * Defines Failure, the program's exception carrying a failure number and a description, plus the
 * table that gives each KnownFailure its fixed number and text. A Failure is built from a known
 * failure, from an errno value, or about a file; in the last case the description becomes the
 * shown path, ": " and the reason. renumbered and missingAsFileNotFound return changed copies.
 * CurrentFailureDescription turns whatever exception is being handled into text.
 */
#include "base/failure.h"

#include "base/nativepath.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace quillbrook::base {

namespace {

struct KnownFailureRow {
    KnownFailure failure;
    int number;
    const char* text;
};

// Every fixed failure text of the program, with its number.
constexpr std::array KnownFailures{
    KnownFailureRow{KnownFailure::InvalidCall, FailureNumber::InvalidCall,
                    "Invalid procedure call or argument"},
    KnownFailureRow{KnownFailure::IndexOutOfBounds, FailureNumber::InvalidCall, "Index out of bounds"},
    KnownFailureRow{KnownFailure::Overflow, FailureNumber::Overflow, "Overflow"},
    KnownFailureRow{KnownFailure::DivisionByZero, FailureNumber::DivisionByZero, "Division by zero"},
    KnownFailureRow{KnownFailure::TypeMismatch, FailureNumber::TypeMismatch, "Type mismatch"},
    KnownFailureRow{KnownFailure::ObjectNotSet, FailureNumber::ObjectNotSet,
                    "Object variable or With block variable not set"},
};

const KnownFailureRow& RowOf(KnownFailure failure) {
    for (const KnownFailureRow& row : KnownFailures) {
        if (row.failure == failure) {
            return row;
        }
    }
    // A value missing from the table falls back to the first row, "Invalid procedure call or
    // argument".
    return KnownFailures.front();
}

}  // namespace

int FailureNumberOf(KnownFailure failure) {
    return RowOf(failure).number;
}

QString FailureTextOf(KnownFailure failure) {
    return QString::fromLatin1(RowOf(failure).text);
}

Failure::Failure(int number, const QString& description)
    : std::runtime_error(description.toStdString()), m_number(number), m_description(description) {}

Failure::Failure(KnownFailure failure) : Failure(FailureNumberOf(failure), FailureTextOf(failure)) {}

Failure Failure::fromErrno(int errorNumber, const QString& path) {
    int number = FailureNumber::PathFileAccess;
    // Example: ENOENT maps to PathNotFound, while any errno not named here, such as EIO, becomes
    // PathFileAccess.
    if (errorNumber == EACCES || errorNumber == EPERM) {
        number = FailureNumber::PermissionDenied;
    } else if (errorNumber == ENOENT || errorNumber == ENOTDIR) {
        number = FailureNumber::PathNotFound;
    }
    const QString text = QString::fromLocal8Bit(std::strerror(errorNumber));
    return path.isEmpty() ? Failure(number, text) : aboutFile(path, text, number);
}

Failure Failure::aboutFile(const QString& path, const QString& reason, int number) {
    Failure failure(number, ShownPath(path) + QStringLiteral(": ") + reason);
    failure.m_path = path;
    failure.m_reason = reason;
    return failure;
}

Failure Failure::renumbered(int number) const {
    Failure failure = *this;
    failure.m_number = number;
    return failure;
}

QString CurrentFailureDescription() {
    try {
        // Rethrows the exception being handled, so this may only be called from inside a catch
        // block; with none active the program terminates. Exceptions not derived from
        // std::exception pass on to the caller.
        throw;
    } catch (const Failure& failure) {
        return failure.description();
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const std::exception& other) {
        return QString::fromUtf8(other.what());
    }
}

Failure Failure::missingAsFileNotFound() const {
    // Only PathNotFound changes; every other number comes back as the same failure.
    return m_number == FailureNumber::PathNotFound ? renumbered(FailureNumber::FileNotFound) : *this;
}

}  // namespace quillbrook::base
