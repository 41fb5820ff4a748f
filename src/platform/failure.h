#pragma once

#include <QString>

#include <stdexcept>

namespace quillbrook::platform {

/// Failure numbers a handler may look at; descriptions always come from where the failure arose.
namespace FailureNumber {
inline constexpr int InvalidCall = 5;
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
 * A failing operation: a number that callers may branch on and the description the error box shows.
 *
 * Every layer raises this type; the trap of the error box catches it (and any std::exception).
 */
class Failure : public std::runtime_error {
public:
    Failure(int number, const QString& description);

    /// Builds the failure for an errno value: EACCES/EPERM are 70, ENOENT/ENOTDIR 76, anything else 75.
    /// The description is the platform's own text (strerror), prefixed with the path when one is given.
    static Failure fromErrno(int errorNumber, const QString& path = QString());

    int number() const noexcept { return m_number; }
    QString description() const { return m_description; }

private:
    int m_number;
    QString m_description;
};

/**
 * Thrown by Shell::yield() once the main window has been closed. It is deliberately not a std::exception, so
 * no trap swallows it: a run or a walk in progress unwinds without further boxes.
 */
struct Abandoned final {};

}  // namespace quillbrook::platform
