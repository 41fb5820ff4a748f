#include "form1.h"

#include "addfiles.h"
#include "import/startimporting.h"
#include "platform/errorbox.h"
#include "platform/ports.h"
#include "platform/settings.h"
#include "scan/addfoldercommand.h"
#include "scan/dragdrop.h"

#include <QAccessibleWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>

#include <cmath>

namespace quillbrook::ui {

using platform::MousePointer::Custom;
using platform::MousePointer::Default;
using platform::MousePointer::Hourglass;

namespace {

constexpr int ClientWidthTwips = 8040;
constexpr int ClientHeightTwips = 6450;

QFont arialBold(double pointSize) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(pointSize);
    font.setWeight(QFont::Bold);
    return font;
}

QRect twipsRect(int left, int top, int width, int height) {
    return {TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width), TwipsToPixels(height)};
}

QString truthText(bool value) {
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

bool opensContextMenu(const QKeyEvent& key) {
    return key.key() == Qt::Key_Menu || (key.key() == Qt::Key_F10 && key.modifiers() == Qt::ShiftModifier);
}

/// A table option is on only when its key says "True": a missing or hand-spoiled value leaves it off quietly,
/// since no designed control depends on it.
bool isTicked(const QString& value) {
    return value.trimmed().compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// Qt presents a plain widget as a client area ("filler"), so a screen reader would neither announce the
// window nor read its caption; the main window is a top-level window like any other.
QAccessibleInterface* accessibleForm(const QString& className, QObject* object) {
    auto* form = qobject_cast<Form1*>(object);
    if (form == nullptr || className != QLatin1String(Form1::staticMetaObject.className())) {
        return nullptr;
    }
    return new QAccessibleWidget(form, QAccessible::Window);
}

bool isEnterKey(const QKeyEvent& event) {
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    return plain && (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter);
}

}  // namespace

int TwipsToPixels(int twips) {
    return static_cast<int>(std::lround(twips / 15.0));
}

Form1::Form1(QString programFolder, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_programFolder(std::move(programFolder)),
      m_listView1(new FileListView(this)),
      m_listPointer(*m_listView1, m_programFolder) {
    [[maybe_unused]] static const bool accessibleFormInstalled =
        (QAccessible::installFactory(&accessibleForm), true);
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Form1"));
    setFixedSize(TwipsToPixels(ClientWidthTwips), TwipsToPixels(ClientHeightTwips));
    setFont(arialBold(9));
    setBackColor(*this, Qt::white);
    setMouseTracking(true);
    createControls();
    setTabOrder();
    connectListView();
    connectOptions();
    createTableOptionsMenu();
}

Form1::~Form1() = default;

QPushButton* Form1::createPushButton(const char* name, const QString& caption, QRect geometry) {
    auto* button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setFont(arialBold(11.25));
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, Qt::white);
    button->setPalette(palette);
    button->setMouseTracking(true);
    // A move over a button is the button's alone: it must not reach the window's own move handler.
    button->setAttribute(Qt::WA_NoMousePropagation);
    button->installEventFilter(this);
    return button;
}

void Form1::createControls() {
    m_pushButton5 = createPushButton("PushButton5", QStringLiteral("Help"), twipsRect(120, 120, 7800, 405));

    m_listView1->setObjectName(QStringLiteral("ListView1"));
    m_listView1->setGeometry(twipsRect(120, 630, 7800, 2535));
    const QString listTip = QStringLiteral(
        "Drag and drop files here. Double-click item to remove it. Move | line to right and out of window to "
        "reveal full names.");
    m_listView1->setToolTip(listTip);
    // Screen readers never see a list's tooltip; they read its description.
    m_listView1->setAccessibleDescription(listTip);
    m_listView1->viewport()->setMouseTracking(true);

    m_pushButton1 =
        createPushButton("PushButton1", QStringLiteral("Add CSV File(s)"), twipsRect(120, 3250, 3840, 405));
    m_pushButton4 = createPushButton("PushButton4", QStringLiteral("Add All CSV File(s) In Folder"),
                                     twipsRect(4080, 3250, 3840, 405));
    m_pushButton6 =
        createPushButton("PushButton6", QStringLiteral("Clear List"), twipsRect(120, 3760, 3840, 405));
    m_pushButton7 = createPushButton("PushButton7", QStringLiteral("Load Sample/Example Files"),
                                     twipsRect(4080, 3760, 3840, 405));

    m_frame2 = new QGroupBox(QStringLiteral("Import Options"), this);
    m_frame2->setObjectName(QStringLiteral("Frame2"));
    m_frame2->setGeometry(twipsRect(120, 4230, 7800, 1050));
    m_option1 = new QRadioButton(QStringLiteral("Import all CSV files to one sheet"), m_frame2);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(twipsRect(240, 300, 3255, 255));
    m_option2 = new QRadioButton(QStringLiteral("Import each CSV file to a separate sheet"), m_frame2);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(twipsRect(240, 650, 4455, 255));
    m_option1->setChecked(true);
    for (QWidget* control : framesAndOptions()) {
        setBackColor(*control, Qt::white);
        control->setMouseTracking(true);
        control->installEventFilter(this);
    }

    m_progressBar1 = new LiteralProgressBar(this);
    m_progressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar1->setGeometry(twipsRect(120, 5930, 7800, 405));
    m_progressBar1->setRange(0, 100);
    m_progressBar1->setValue(0);
    m_progressBar1->setAlignment(Qt::AlignCenter);
    m_progressBar1->setAccessibleName(import::ProgressBarRestText());
    m_progressBar1->setLiteralText(import::ProgressBarRestText());

    // Created after the bar: a bar takes no focus, so only the order of creation puts it before the button.
    m_pushButton2 =
        createPushButton("PushButton2", QStringLiteral("Start Importing"), twipsRect(120, 5410, 7800, 405));
}

void Form1::setTabOrder() {
    const QList<QWidget*> order{m_listView1,    m_pushButton1, m_pushButton4, m_pushButton6,
                                m_pushButton7,  m_frame2,      m_option2,     m_option1,
                                m_progressBar1, m_pushButton2, m_pushButton5};
    for (qsizetype index = 1; index < order.size(); ++index) {
        QWidget::setTabOrder(order[index - 1], order[index]);
    }
}

void Form1::connectListView() {
    ListViewHandlers handlers;
    handlers.mouseDown = [this](const QPoint&) { m_listPointer.ListView1_MouseDown(); };
    handlers.itemClick = [this] { m_listPointer.ListView1_ItemClick(); };
    handlers.mouseMove = [this](const QPoint& point) { ListView1_MouseMove(point); };
    handlers.mouseUp = [this](const QPoint&) { m_listPointer.ListView1_MouseUp(); };
    handlers.dblClick = [this] { runUntrapped("ListView1_DblClick", [this] { ListView1_DblClick(); }); };
    handlers.keyDown = [this](int key, Qt::KeyboardModifiers) {
        runUntrapped("ListView1_KeyDown", [this, key] { ListView1_KeyDown(key); });
    };
    handlers.dragOver = [this](const QMimeData& data) { return ListView1_OLEDragOver(data); };
    handlers.drop = [this](const QMimeData& data) {
        runUntrapped("ListView1_OLEDragDrop", [this, &data] { ListView1_OLEDragDrop(data); });
    };
    m_listView1->setHandlers(std::move(handlers));
}

void Form1::connectOptions() {
    // An option's click runs whenever it becomes selected: by the user or by start-up's restore.
    connect(m_option1, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected && m_ports != nullptr) {
            runUntrapped("Option1_Click", [this] { Option1_Click(); });
        }
    });
    connect(m_option2, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected && m_ports != nullptr) {
            runUntrapped("Option2_Click", [this] { Option2_Click(); });
        }
    });
}

void Form1::attach(platform::Ports& ports) {
    m_ports = &ports;
    setCommand(*m_pushButton1, [&ports] { PushButton1_Click(ports); });
    setCommand(*m_pushButton2, [&ports] { import::PushButton2_Click(ports); });
    setCommand(*m_pushButton4, [&ports] { scan::PushButton4_Click(ports); });
    setCommand(*m_pushButton6, [this] { PushButton6_Click(); });
    restoreTableOptions();
}

QString TableOptionsMenuTitle() {
    return QStringLiteral("Table Options");
}

void Form1::createTableOptionsMenu() {
    m_tableOptionsMenu = new QMenu(TableOptionsMenuTitle(), this);
    m_tableOptionsMenu->setObjectName(QStringLiteral("TableOptionsMenu"));
    m_tableOptionsMenu->setAccessibleName(TableOptionsMenuTitle());
    const auto addOption = [this](const QString& caption, const char* key) {
        QAction* action = m_tableOptionsMenu->addAction(caption);
        action->setCheckable(true);
        connect(action, &QAction::toggled, this, [this, key](bool ticked) {
            if (m_ports != nullptr) {
                runUntrapped("Frame2_ContextMenu",
                             [this, key, ticked] { SaveSetting(m_ports->settings, key, truthText(ticked)); });
            }
        });
        m_tableOptions.push_back({action, key});
        return action;
    };
    m_keepOneHeaderRow = addOption(QStringLiteral("Keep one header row"), platform::SettingKey::HeaderOnce);
    m_addSourceColumn = addOption(QStringLiteral("Add a Source column"), platform::SettingKey::SourceColumn);

    // The menu hangs on the options' frame and on the list, and comes with the menu key and Shift+F10 too
    // (Qt sends those as a context menu event to the focused control, which passes it up to the frame).
    m_frame2->setContextMenuPolicy(Qt::CustomContextMenu);
    m_frame2->setAccessibleDescription(QStringLiteral("Menu key or Shift+F10: table options"));
    connect(m_frame2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { m_tableOptionsMenu->popup(m_frame2->mapToGlobal(point)); });
    m_listView1->setContextMenuPolicy(Qt::CustomContextMenu);
    m_listView1->installEventFilter(this);
    connect(m_listView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        m_tableOptionsMenu->popup(m_listView1->viewport()->mapToGlobal(point));
    });
}

void Form1::restoreTableOptions() {
    // Restoring writes nothing: a key stays absent until the user changes its option.
    for (const TableOptionAction& option : m_tableOptions) {
        const QSignalBlocker quiet(option.action);
        option.action->setChecked(isTicked(GetSetting(m_ports->settings, option.key, QString())));
    }
}

platform::TableOptions Form1::tableOptions() const {
    platform::TableOptions options;
    options.headerOnce = m_keepOneHeaderRow->isChecked();
    options.sourceColumn = m_addSourceColumn->isChecked();
    return options;
}

void Form1::setCommand(QPushButton& button, std::function<void()> command) {
    disconnect(&button, &QPushButton::clicked, this, nullptr);
    connect(&button, &QPushButton::clicked, this, [command = std::move(command)] {
        try {
            command();
        } catch (const base::Abandoned&) {
            // The window was closed while the command let events run: its work simply ends.
        }
    });
}

void Form1::runUntrapped(const char* handlerName, const std::function<void()>& handler) {
    try {
        if (m_ports == nullptr) {
            handler();
            return;
        }
        platform::RunUntrapped(m_ports->dialogs, QString::fromLatin1(handlerName), handler);
    } catch (const base::Abandoned&) {
    }
}

void Form1::setMousePointer(int pointer) {
    m_mousePointer = pointer;
    switch (pointer) {
        case Hourglass:
            setCursor(Qt::WaitCursor);
            break;
        case Custom:
            setCursor(m_mouseIcon ? *m_mouseIcon : QCursor(Qt::PointingHandCursor));
            break;
        case platform::MousePointer::Arrow:
            setCursor(Qt::ArrowCursor);
            break;
        default:
            unsetCursor();
            break;
    }
}

void Form1::setBusy(bool busy) {
    setMousePointer(busy ? Hourglass : Default);
}

void Form1::setMouseIcon(const QCursor& image) {
    m_mouseIcon = image;
    if (m_mousePointer == Custom) {
        setCursor(image);
    }
}

void Form1::setProgressValue(double value) {
    m_progressBar1->setValue(static_cast<int>(std::lround(value)));
}

void Form1::setProgressText(const QString& text) {
    m_progressBar1->setLiteralText(text);
}

bool Form1::isOneSheetMode() const {
    return m_option1->isChecked();
}

void Form1::setBackColor(QWidget& control, const QColor& colour) {
    // Buttons fill with their Button role, windows and frames with Window: the colour goes to both.
    QPalette palette = control.palette();
    palette.setColor(QPalette::Window, colour);
    palette.setColor(control.backgroundRole(), colour);
    control.setPalette(palette);
    // Options are left unfilled: the frame's style may tint its panel, and a filled option would show as a
    // patch on it. They take their colour from the frame behind them, which carries the same one.
    control.setAutoFillBackground(qobject_cast<QAbstractButton*>(&control) == nullptr);
}

QList<QWidget*> Form1::framesAndOptions() const {
    QList<QWidget*> controls;
    for (QWidget* child : findChildren<QWidget*>()) {
        if (qobject_cast<QGroupBox*>(child) || qobject_cast<QRadioButton*>(child) ||
            qobject_cast<QCheckBox*>(child) || qobject_cast<QLabel*>(child)) {
            controls.append(child);
        }
    }
    return controls;
}

void Form1::setOptionValue(QRadioButton& option, bool selected) {
    if (selected) {
        option.setChecked(true);
        return;
    }
    // A selected option of a group cannot be cleared directly; clearing it leaves the group with none.
    const bool exclusive = option.autoExclusive();
    option.setAutoExclusive(false);
    option.setChecked(false);
    option.setAutoExclusive(exclusive);
}

void Form1::setOption1Value(bool selected) {
    setOptionValue(*m_option1, selected);
}

void Form1::setOption2Value(bool selected) {
    setOptionValue(*m_option2, selected);
}

void Form1::setColumnHeaderWidthTwips(int column, int twips) {
    if (column < 0 || column >= m_listView1->model().columnCount()) {
        throw base::Failure(base::KnownFailure::IndexOutOfBounds);
    }
    m_listView1->header()->resizeSection(column, TwipsToPixels(twips));
}

void Form1::applyHoverRule(bool overPushButton) {
    if (m_mousePointer == Hourglass) {
        return;
    }
    const int wanted = overPushButton ? Custom : Default;
    if (m_mousePointer != wanted) {
        setMousePointer(wanted);
    }
}

bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseMove) {
        applyHoverRule(qobject_cast<QPushButton*>(watched) != nullptr);
    }
    auto* control = qobject_cast<QWidget*>(watched);
    const bool carriesTableOptions =
        control == m_listView1 || control == m_frame2 || (control && control->parentWidget() == m_frame2);
    if (event->type() == QEvent::KeyPress && carriesTableOptions &&
        opensContextMenu(*static_cast<QKeyEvent*>(event))) {
        // Qt turns only the menu key into a context menu; Shift+F10 is the same request on Linux desktops.
        m_tableOptionsMenu->popup(control->mapToGlobal(control->rect().center()));
        return true;
    }
    if (event->type() == QEvent::KeyPress && isEnterKey(*static_cast<QKeyEvent*>(event))) {
        // Outside a dialog Qt's buttons take Space only; Enter presses a button or selects an option too.
        if (auto* button = qobject_cast<QAbstractButton*>(watched);
            button != nullptr && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent* event) {
    applyHoverRule(false);
    QWidget::mouseMoveEvent(event);
}

void Form1::showEvent(QShowEvent* event) {
    if (!m_centred) {
        m_centred = true;
        if (const QScreen* display = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(display->availableGeometry().center());
            move(frame.topLeft());
        }
    }
    QWidget::showEvent(event);
}

void Form1::closeEvent(QCloseEvent* event) {
    if (m_unload) {
        m_unload();
    }
    event->accept();
}

void Form1::PushButton6_Click() {
    platform::Dialogs& dialogs = m_ports->dialogs;
    platform::ErrorBoxReporter errorBox(dialogs);
    platform::Trap trap(errorBox, platform::HandlerLocation::PushButton6_Click());
    trap.step(ClearListLine::Clear, [this] {
        if (!isBusy()) {
            m_listView1->clear();
        }
    });
}

void Form1::removeSelectedEntry() {
    if (isBusy() || m_listView1->count() == 0) {
        return;
    }
    const int selected = m_listView1->selectedPosition();
    if (selected == 0) {
        return;
    }
    // DragItem names the entry, so it becomes none as the entry leaves the list.
    m_listView1->remove(selected);
}

void Form1::ListView1_DblClick() {
    removeSelectedEntry();
}

void Form1::ListView1_KeyDown(int key) {
    // The Delete key with any shift state; every other key (Backspace too) does nothing here.
    if (key == Qt::Key_Delete) {
        removeSelectedEntry();
    }
}

void Form1::ListView1_MouseMove(const QPoint& point) {
    applyHoverRule(false);
    m_listPointer.moveStep(point);
}

bool Form1::ListView1_OLEDragOver(const QMimeData& data) {
    return scan::OffersFileList(data);
}

void Form1::ListView1_OLEDragDrop(const QMimeData& data) {
    if (m_ports != nullptr) {
        scan::ListView1_OLEDragDrop(*m_ports, scan::DroppedPaths(data));
    }
}

void Form1::Option1_Click() {
    SaveSetting(m_ports->settings, platform::SettingKey::Option1, truthText(m_option1->isChecked()));
    SaveSetting(m_ports->settings, platform::SettingKey::Option2, truthText(m_option2->isChecked()));
}

void Form1::Option2_Click() {
    // The two option handlers are the same: both keys always describe the selection after the click.
    Option1_Click();
}

}  // namespace quillbrook::ui
