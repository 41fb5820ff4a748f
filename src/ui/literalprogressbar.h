#pragma once

#include <QProgressBar>

namespace quillbrook::ui {

/**
 * A progress bar whose text is shown exactly as set through setLiteralText(): QProgressBar would replace
 * "%p", "%v" and "%m" inside its format, and a file name may well contain them.
 *
 * Assistive technology reads the bar's value as a number only, so the text is also its accessible
 * description, and each change of it is announced.
 */
class LiteralProgressBar final : public QProgressBar {
public:
    explicit LiteralProgressBar(QWidget* parent = nullptr) : QProgressBar(parent) {}

    void setLiteralText(const QString& text) {
        setFormat(text);
        setAccessibleDescription(text);
    }
    QString text() const override { return format(); }
};

}  // namespace quillbrook::ui
