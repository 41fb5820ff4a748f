#pragma once

#include <QString>

#include <stdexcept>

namespace quillbrook::base {

/// Failure numbers a handler may look at.
namespace FailureNumber {
inline constexpr int InvalidCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int DivisionByZero = 11;
inline constexpr int TypeMismatch = 13;
inline constexpr int FileNotFound = 53;
inline constexpr int PermissionDenied = 70;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
inline constexpr int ObjectNotSet = 91;
inline constexpr int ApplicationDefined = 1004;
inline constexpr int CannotCreateObject = 429;
}  // namespace FailureNumber

/**
 * The failures whose text never depends on where they arose. Each has one row in the table of failure.cpp:
 * its number and its text. Failures about a file carry the platform's own text instead (Failure::fromErrno).
 */
enum class KnownFailure {
    InvalidCall,       ///< 5 "Invalid procedure call or argument"
    IndexOutOfBounds,  ///< 5 "Index out of bounds": a list position outside the list
    Overflow,          ///< 6 "Overflow"
    DivisionByZero,    ///< 11 "Division by zero"
    TypeMismatch,      ///< 13 "Type mismatch"
    ObjectNotSet,      ///< 91 "Object variable or With block variable not set"
};

/// The number of a known failure.
int FailureNumberOf(KnownFailure failure);

/// The text of a known failure, exactly as the error box shows it.
QString FailureTextOf(KnownFailure failure);

/**
 * A failing operation: a number that callers may branch on and the description the error box shows.
 *
 * A failure about one file also keeps that file's path and the reason alone, so that a caller that names the
 * file itself (the batch command's "FILE: what happened") does not name it twice.
 *
 * Every layer raises this type; the trap of the error box catches it (and any std::exception).
 */
class Failure : public std::runtime_error {
public:
    Failure(int number, const QString& description);
    explicit Failure(KnownFailure failure);

    /// Every failure about one file is made here: the description is the file as ShownPath shows it, ": "
    /// and the reason; the path and the reason stay apart as well.
    static Failure aboutFile(const QString& path, const QString& reason, int number);

    /// Builds the failure for an errno value: EACCES/EPERM are 70, ENOENT/ENOTDIR 76, anything else 75.
    /// The reason is the platform's own text (strerror), about the path when one is given (aboutFile).
    static Failure fromErrno(int errorNumber, const QString& path = QString());

    /// The same failure under another number (the text and the file stay).
    Failure renumbered(int number) const;

    /// A path that leads to no file, as opening or removing one file reports it: "file not found" (53)
    /// rather than a missing path; any other failure stays as it is.
    Failure missingAsFileNotFound() const;

    int number() const noexcept { return m_number; }
    QString description() const { return m_description; }
    /// The file the failure is about, or empty.
    QString path() const { return m_path; }
    /// What happened, without the file's name: the description when no file is named.
    QString reason() const { return m_reason.isNull() ? m_description : m_reason; }

private:
    int m_number;
    QString m_description;
    QString m_path;
    QString m_reason;
};

/// The description of the exception being handled: a Failure's own text, "Out of memory", or what() of any
/// other std::exception. Call it only inside a catch block.
QString CurrentFailureDescription();

/**
 * Thrown by Shell::yield() once the main window has been closed. It is deliberately not a std::exception, so
 * no trap swallows it: a run or a walk in progress unwinds without further boxes.
 */
struct Abandoned final {};

}  // namespace quillbrook::base
