/*
 * Each dialog call records its arguments in the public vectors, then takes the next scripted
 * answer from its queue, falling back to Ok, an empty string or an empty list once the queue runs
 * dry.
 */
#include "fakedialogs.h"

namespace quillbrook::testing {

namespace {
// An empty queue is left untouched and gives the fallback; otherwise the front is moved out and
// popped.
template <typename T>
T takeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

platform::MessageAnswer FakeDialogs::messageBox(const QString& text, int style, const QString& title) {
    boxes.push_back({text, style, title});
    // Runs after the push, so the callback finds this box in boxes and acts before the answer is
    // taken.
    if (onBox) {
        onBox(boxes.back());
    }
    return takeFront(answers, platform::MessageAnswer::Ok);
}

QString FakeDialogs::inputBox(const QString& prompt, const QString& title, const QString& initialText) {
    prompts.push_back({prompt, title, initialText});
    return takeFront(inputAnswers, QString());
}

QStringList FakeDialogs::openFileNames(const QString& title, const QStringList& filters) {
    openTitles.push_back(title);
    openFilters.push_back(filters);
    return takeFront(openAnswers, QStringList());
}

QString FakeDialogs::browseForFolder(const QString& prompt, const QString& initialFolder) {
    folderPrompts.push_back(prompt);
    folderInitials.push_back(initialFolder);
    return takeFront(folderAnswers, QString());
}

}  // namespace quillbrook::testing
