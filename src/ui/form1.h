#pragma once

#include "filelistview.h"
#include "listpointer.h"
#include "literalprogressbar.h"
#include "platform/window.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QMimeData;
class QPushButton;
class QRadioButton;

namespace quillbrook::platform {
struct Ports;
}

namespace quillbrook::ui {

/// Line labels of PushButton6_Click that the error box reports.
namespace ClearListLine {
inline constexpr int Clear = 100;
}  // namespace ClearListLine

/// Window geometry is designed in twips; at 96 dpi one pixel is 15 twips (Qt scales on HiDPI screens).
int TwipsToPixels(int twips);

/**
 * The main window: the file list, the list-building buttons, the import options, the start button, the
 * progress bar and the help button, at their designed places. It is the MainWindow the commands see.
 *
 * Typical use (the composition root):
 *     Form1 form(programFolder);
 *     platform::Ports ports{form, dialogs, settings, fileSystem, shell, excel};
 *     form.attach(ports);
 *     form.setCommand(*form.pushButton5(), [&] { PushButton5_Click(ports); });
 */
class Form1 final : public QWidget, public platform::MainWindow {
    Q_OBJECT

public:
    /// @param programFolder the folder of the executable (drag.ico is looked for there).
    explicit Form1(QString programFolder, QWidget* parent = nullptr);
    ~Form1() override;

    /// Connects the window's own handlers and the commands of the layers below to the ports. The ports
    /// must outlive the window's use of them.
    void attach(platform::Ports& ports);
    /// Runs command on every click of button. A command abandoned because the window closed ends quietly.
    void setCommand(QPushButton& button, std::function<void()> command);
    /// Runs once when the window closes (Form_Unload).
    void setUnloadHandler(std::function<void()> handler) { m_unload = std::move(handler); }

    // platform::MainWindow
    platform::FileList& fileList() override { return *m_listView1; }
    bool isBusy() const override { return m_mousePointer == platform::MousePointer::Hourglass; }
    void setBusy(bool busy) override;
    void setProgressValue(double value) override;
    void setProgressText(const QString& text) override;
    bool isOneSheetMode() const override;
    platform::TableOptions tableOptions() const override;

    /// The pointer value over the window (MousePointer).
    int mousePointer() const { return m_mousePointer; }
    void setMousePointer(int pointer);

    // What start-up changes on the window.
    /// The image of the custom pointer (99); without one the custom pointer is the pointing hand.
    void setMouseIcon(const QCursor& image);
    /// Sets a background colour on the window or one of its controls.
    static void setBackColor(QWidget& control, const QColor& colour);
    /// The controls whose background follows the window's (frames, options, check boxes, labels).
    QList<QWidget*> framesAndOptions() const;
    void setOption1Value(bool selected);
    void setOption2Value(bool selected);
    void setColumnHeaderWidthTwips(int column, int twips);

    // Handlers of the window's own commands.
    void PushButton6_Click();
    void ListView1_DblClick();
    void ListView1_KeyDown(int key);
    void ListView1_MouseMove(const QPoint& point);
    bool ListView1_OLEDragOver(const QMimeData& data);
    void ListView1_OLEDragDrop(const QMimeData& data);
    void Option1_Click();
    void Option2_Click();

    /// The pointer rule for moves over the window: the custom pointer over push buttons, the default one
    /// elsewhere, the hourglass left alone.
    void applyHoverRule(bool overPushButton);

    QPushButton* pushButton1() const { return m_pushButton1; }
    QPushButton* pushButton2() const { return m_pushButton2; }
    QPushButton* pushButton4() const { return m_pushButton4; }
    QPushButton* pushButton5() const { return m_pushButton5; }
    QPushButton* pushButton6() const { return m_pushButton6; }
    QPushButton* pushButton7() const { return m_pushButton7; }
    FileListView* listView1() const { return m_listView1; }
    QGroupBox* frame2() const { return m_frame2; }
    QRadioButton* option1() const { return m_option1; }
    QRadioButton* option2() const { return m_option2; }
    LiteralProgressBar* progressBar1() const { return m_progressBar1; }
    /// The table options' context menu of the frame and the list.
    QMenu* tableOptionsMenu() const { return m_tableOptionsMenu; }
    ListPointer& listPointer() { return m_listPointer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createControls();
    void setTabOrder();
    void connectListView();
    void connectOptions();
    void createTableOptionsMenu();
    void restoreTableOptions();
    QPushButton* createPushButton(const char* name, const QString& caption, QRect twips);
    void removeSelectedEntry();
    void runUntrapped(const char* handlerName, const std::function<void()>& handler);
    static void setOptionValue(QRadioButton& option, bool selected);

    QString m_programFolder;
    platform::Ports* m_ports = nullptr;
    std::function<void()> m_unload;
    int m_mousePointer = platform::MousePointer::Default;
    std::optional<QCursor> m_mouseIcon;
    bool m_centred = false;

    QPushButton* m_pushButton5 = nullptr;
    FileListView* m_listView1 = nullptr;
    QPushButton* m_pushButton1 = nullptr;
    QPushButton* m_pushButton4 = nullptr;
    QPushButton* m_pushButton6 = nullptr;
    QPushButton* m_pushButton7 = nullptr;
    QGroupBox* m_frame2 = nullptr;
    QRadioButton* m_option1 = nullptr;
    QRadioButton* m_option2 = nullptr;
    QPushButton* m_pushButton2 = nullptr;
    LiteralProgressBar* m_progressBar1 = nullptr;
    ListPointer m_listPointer;

    struct TableOptionAction {
        QAction* action;
        const char* key;  ///< its SettingKey
    };
    QMenu* m_tableOptionsMenu = nullptr;
    QAction* m_keepOneHeaderRow = nullptr;
    QAction* m_addSourceColumn = nullptr;
    std::vector<TableOptionAction> m_tableOptions;
};

/// The title of the table options' context menu, as screen readers name it.
QString TableOptionsMenuTitle();

}  // namespace quillbrook::ui
