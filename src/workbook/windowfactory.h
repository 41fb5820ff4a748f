#pragma once

#include <memory>

class QObject;

namespace quillbrook::workbook {

class Workbook;
class WorkbookApplication;

/// The window of one shown workbook, as its instance sees it.
class WorkbookView {
public:
    virtual ~WorkbookView() = default;
    virtual const Workbook* workbook() const = 0;
    virtual bool isClosing() const = 0;
    /// Closes without asking and without closing the workbook (the instance quits or hides).
    virtual void closeWithoutAsking() = 0;
    /// The view as an object, so that its instance notices when it is gone.
    virtual QObject* object() = 0;
};

/**
 * Makes the windows of shown workbooks. The component knows no window library: the composition root that
 * has a desktop gives WorkbookAutomation a factory; without one, instances show nothing.
 */
class WindowFactory {
public:
    virtual ~WindowFactory() = default;
    /// Throws Failure when no window can be shown now (no desktop application runs).
    virtual void checkCanShow() const = 0;
    /// Shows a window of workbook; the window holds owner until it is closed, and deletes itself then.
    virtual WorkbookView* show(std::shared_ptr<WorkbookApplication> owner,
                               std::shared_ptr<Workbook> workbook) = 0;
};

}  // namespace quillbrook::workbook
