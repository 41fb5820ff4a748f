#pragma once

#include <QProgressBar>

namespace quillbrook::ui {

/**
 * A progress bar whose text is shown exactly as set through setFormat(): QProgressBar would replace "%p",
 * "%v" and "%m" inside it, and a file name may well contain them.
 */
class LiteralProgressBar final : public QProgressBar {
public:
    explicit LiteralProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {}

    QString text() const override { return format(); }
};

}  // namespace quillbrook::ui
