#pragma once

#include "platform/dialogs.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <vector>

namespace quillbrook::testing {

/// Records every dialog shown and answers from scripted queues (Ok / "" / cancel when a queue is empty).
class FakeDialogs final : public platform::Dialogs {
public:
    struct Box {
        QString text;
        int style = 0;
        QString title;
    };
    struct Prompt {
        QString prompt;
        QString title;
        QString initialText;
    };

    platform::MessageAnswer messageBox(const QString& text, int style, const QString& title) override;
    QString inputBox(const QString& prompt, const QString& title, const QString& initialText) override;
    QStringList openFileNames(const QString& title, const QStringList& filters) override;
    QString browseForFolder(const QString& prompt, const QString& initialFolder) override;

    std::vector<Box> boxes;
    std::vector<Prompt> prompts;
    std::vector<QString> openTitles;
    std::vector<QStringList> openFilters;
    std::vector<QString> folderPrompts;
    std::vector<QString> folderInitials;

    std::deque<platform::MessageAnswer> answers;
    std::deque<QString> inputAnswers;
    std::deque<QStringList> openAnswers;
    std::deque<QString> folderAnswers;
    /// Runs while a box is shown, after it was recorded (to act "during" a modal box).
    std::function<void(const Box&)> onBox;
};

}  // namespace quillbrook::testing
