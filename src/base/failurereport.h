#pragma once

#include <QString>

namespace quillbrook::base {

/// One failure of an engine operation, as the operation saw it.
struct FailureEvent {
    QString file;         ///< the file being handled when it failed, or empty
    int number = 0;       ///< the failure's number
    QString description;  ///< the whole text, as the error box shows it
    QString path;         ///< the file the failure itself names, or empty
    QString reason;       ///< what happened to path; the description when the failure names no file
    QString location;     ///< the handler, as HandlerLocation gives it
    int line = 0;         ///< the handler's line label
};

/**
 * Where engine operations send their failures. The window shows each as the error box; the batch command
 * prints one line per failure. An operation goes on after reporting, as the trap of its handler does.
 */
class FailureReporter {
public:
    virtual ~FailureReporter() = default;
    virtual void report(const FailureEvent& event) = 0;
};

}  // namespace quillbrook::base
