#include "gui/main/MainWindow.h"

#include "core/log/LogFile.h"
#include "core/platform/Platform.h"
#include "core/res/ListWidths.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/common/AboutDialog.h"
#include "gui/common/ByteLengthValidator.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/InstanceSuffix.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/TextFit.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WindowThread.h"
#include "gui/main/CameraListView.h"
#include "gui/main/CamerasAtOnce.h"
#include "gui/main/MainWindowName.h"
#include "gui/platform/KeepAwake.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QThread>

#include <algorithm>

namespace {

// Program-wide guard of the close command (OnCancel).
bool g_closing = false;

// Input limits of the four fields, in bytes of the stored text; the edit
// controls take no longer text.
constexpr int kHostLimit = 63;
constexpr int kPortLimit = 5;
constexpr int kAccountLimit = 8;
constexpr int kPasswordLimit = 8;

QLineEdit* MakeEdit(QWidget* parent, const char* name, int limit)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    if (limit > 0) {
        edit->setMaxLength(limit);
        edit->setValidator(new ByteLengthValidator(limit, edit));
    }
    return edit;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    // Enter presses the focused button only (see the OK button below).
    button->setAutoDefault(true);
    return button;
}

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, Qt::Alignment alignment)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(alignment);
    return label;
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QDialog(parent)
{
    // Start-up finds the first copy's window by this name.
    setObjectName(QString::fromLatin1(kMainWindowObjectName));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_keepAwake = CreateSystemKeepAwake();
    CreateControls();
    PlaceControls();
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    AboutDialog::SetLogWindowLookup([this]() -> QWidget* { return CurrentLogWindow(); });
}

MainWindow::~MainWindow()
{
    AboutDialog::SetLogWindowLookup(nullptr);
    // A run still in progress may be waiting for this thread, so it is let
    // to end before its worker is joined.
    WaitForRunToEnd();
    m_worker.Join();
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    // The log window is destroyed first (DestroyWindow); it tells this window
    // through OnLogWindowDestroyed, which forgets the pointer.
    if (LogWindow* logDlg = m_logWindow) {
        m_logWindow = nullptr;
        delete logDlg;
    }
}

void MainWindow::WaitForRunToEnd()
{
    Q_ASSERT(IsWindowThread());
    // A worker still inside its run may be waiting for this thread: let it end
    // before anything it reads goes away.
    if (!m_runThreadActive.load())
        return;
    StopRun();
    while (m_runThreadActive.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void MainWindow::CreateControls()
{
    // Created in template order, which is also the tab order. The group box
    // comes first so that it lies beneath the fields it frames.
    m_cameraGroup = new QGroupBox(Tr("main.group_camera"), this);
    m_cameraGroup->setObjectName(QStringLiteral("cameraGroupBox"));

    m_hostEdit = MakeEdit(this, "hostEdit", kHostLimit);
    m_portEdit = MakeEdit(this, "portEdit", kPortLimit);
    m_portEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_portEdit));
    m_accountEdit = MakeEdit(this, "accountEdit", kAccountLimit);
    m_passwordEdit = MakeEdit(this, "passwordEdit", kPasswordLimit);
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    m_addButton = MakeButton(this, "addCameraButton", Tr("main.button_add"));
    m_importButton = MakeButton(this, "importCameraFileButton", Tr("main.button_import"));

    m_cameraList = new CameraListView(this);
    m_cameraList->setObjectName(QStringLiteral("cameraList"));
    m_cameraList->setAccessibleName(Tr("a11y.camera_list"));

    m_deleteButton = MakeButton(this, "deleteCameraButton", Tr("main.button_delete"));
    m_deleteButton->setEnabled(false);
    m_unmountButton = MakeButton(this, "unmountButton", Tr("main.button_unmount"));
    m_unmountButton->setEnabled(false);
    m_mountButton = MakeButton(this, "mountButton", Tr("main.button_mount"));
    m_mountButton->setEnabled(false);
    m_acquireButton = MakeButton(this, "acquireButton", Tr("main.button_acquire"));
    m_acquireButton->setEnabled(false);
    m_exitButton = MakeButton(this, "exitButton", Tr("main.button_exit"));

    // The backup-file controls belong to the layout but nothing shows them.
    m_backupEdit = MakeEdit(this, "backupFileEdit", 0);
    m_backupEdit->hide();
    m_browseButton = MakeButton(this, "browseButton", Tr("main.button_browse"));
    m_browseButton->hide();

    m_okButton = MakeButton(this, "okButton", Tr("common.button_ok"));
    m_okButton->hide();
    m_okButton->setEnabled(false);
    // The template's default is this hidden, disabled OK button. Without a
    // standing default Qt would promote the first button after the host
    // field (Add) on show, and Enter in any field would press it.
    m_okButton->setDefault(true);

    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    m_accountLabel = MakeLabel(this, "accountLabel", Tr("main.label_account"), leftCentred);
    m_passwordLabel = MakeLabel(this, "passwordLabel", Tr("main.label_password"), leftCentred);
    m_backupLabel = MakeLabel(this, "backupFileLabel", Tr("main.label_backup"), Qt::AlignLeft | Qt::AlignTop);
    m_backupLabel->hide();
    m_hostLabel = MakeLabel(this, "hostLabel", Tr("main.label_host"), leftCentred);

    m_divider = new QFrame(this);
    m_divider->setObjectName(QStringLiteral("dividerLine"));
    m_divider->setFrameShape(QFrame::HLine);
    m_divider->setFrameShadow(QFrame::Sunken);

    m_counter =
        MakeLabel(this, "cameraCounterLabel", QStringLiteral("0 / %1").arg(kMaxCameras), Qt::AlignRight | Qt::AlignTop);
    m_portLabel = MakeLabel(this, "portLabel", Tr("main.label_port"), leftCentred);

    m_accountLabel->setBuddy(m_accountEdit);
    m_passwordLabel->setBuddy(m_passwordEdit);
    m_hostLabel->setBuddy(m_hostEdit);
    m_portLabel->setBuddy(m_portEdit);
    // Screen readers read the counter as the list's label.
    m_counter->setBuddy(m_cameraList);

    connect(m_acquireButton, &QPushButton::clicked, this, &MainWindow::OnAcquireInformation);
    connect(m_unmountButton, &QPushButton::clicked, this, &MainWindow::OnUnmount);
    connect(m_mountButton, &QPushButton::clicked, this, &MainWindow::OnMount);
    connect(m_browseButton, &QPushButton::clicked, this, &MainWindow::OnBrowse);
    connect(m_addButton, &QPushButton::clicked, this, &MainWindow::OnAddCamera);
    connect(m_importButton, &QPushButton::clicked, this, &MainWindow::OnAddFromFile);
    connect(m_deleteButton, &QPushButton::clicked, this, &MainWindow::OnDeleteCamera);
    connect(m_exitButton, &QPushButton::clicked, this, &MainWindow::reject);
    connect(m_cameraList, &QTreeWidget::itemSelectionChanged, this, &MainWindow::OnCameraListItemChanged);

    // Ctrl+A and Esc are taken before any control sees them, as an
    // accelerator table would: Ctrl+A never selects text in a field, and
    // Esc never closes the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    m_systemMenu = new QMenu(this);
    m_systemMenu->setObjectName(QStringLiteral("systemMenu"));
    m_closeAction = m_systemMenu->addAction(Tr("log.button_close"));
    m_closeAction->setObjectName(QStringLiteral("closeAction"));
    connect(m_closeAction, &QAction::triggered, this, &MainWindow::reject);

    m_camerasAtOnceMenu = m_systemMenu->addMenu(Tr(Ids::kCamerasAtOnce));
    m_camerasAtOnceMenu->setObjectName(QStringLiteral("camerasAtOnceMenu"));
    m_camerasAtOnceMenu->menuAction()->setObjectName(QStringLiteral("camerasAtOnceMenuAction"));
    m_camerasAtOnceGroup = new QActionGroup(m_camerasAtOnceMenu);
    m_camerasAtOnceGroup->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
    for (const int cameras : kCamerasAtOnceChoices) {
        QAction* choice = m_camerasAtOnceMenu->addAction(QString::number(cameras));
        choice->setObjectName(QStringLiteral("camerasAtOnce%1").arg(cameras));
        choice->setData(cameras);
        choice->setCheckable(true);
        choice->setChecked(cameras == m_camerasAtOnce);
        m_camerasAtOnceGroup->addAction(choice);
    }
    connect(m_camerasAtOnceGroup, &QActionGroup::triggered, this, &MainWindow::OnCamerasAtOnce);
}

void MainWindow::PlaceControls()
{
    const DialogUnits du(font());
    setFixedSize(du.x(526), du.y(305));
    m_hostEdit->setGeometry(du.rect(123, 17, 85, 14));
    m_portEdit->setGeometry(du.rect(318, 17, 48, 14));
    m_accountEdit->setGeometry(du.rect(123, 37, 85, 14));
    m_passwordEdit->setGeometry(du.rect(123, 57, 85, 14));
    m_addButton->setGeometry(du.rect(384, 60, 131, 13));
    m_importButton->setGeometry(du.rect(384, 83, 131, 13));
    m_cameraList->setGeometry(du.rect(5, 109, 515, 148));
    m_deleteButton->setGeometry(du.rect(384, 260, 131, 13));
    m_unmountButton->setGeometry(du.rect(230, 286, 69, 14));
    m_mountButton->setGeometry(du.rect(307, 286, 70, 14));
    m_acquireButton->setGeometry(du.rect(384, 286, 70, 14));
    m_exitButton->setGeometry(du.rect(468, 286, 48, 14));
    m_backupEdit->setGeometry(du.rect(123, 166, 243, 14));
    m_browseButton->setGeometry(du.rect(384, 166, 48, 14));
    m_cameraGroup->setGeometry(du.rect(5, 6, 515, 71));
    m_okButton->setGeometry(du.rect(403, 32, 22, 13));
    m_accountLabel->setGeometry(du.rect(14, 40, 96, 8));
    m_passwordLabel->setGeometry(du.rect(14, 60, 96, 8));
    m_backupLabel->setGeometry(du.rect(14, 169, 96, 8));
    m_hostLabel->setGeometry(du.rect(14, 20, 96, 8));
    const QRect divider = du.rect(5, 278, 515, 1);
    m_divider->setGeometry(divider.x(), divider.y(), divider.width(), 2);
    m_counter->setGeometry(du.rect(459, 99, 56, 8));
    m_portLabel->setGeometry(du.rect(243, 20, 65, 8));
    FitTexts(du);
}

void MainWindow::FitTexts(const DialogUnits& du)
{
    // The template is sized for English; a longer translation widens its
    // control into the free room beside it, never over a neighbour.
    const int gap = du.x(4);
    for (QLabel* label : {m_hostLabel, m_accountLabel, m_passwordLabel})
        GrowRightToFit(*label, m_hostEdit->geometry().left() - gap);
    GrowRightToFit(*m_portLabel, m_portEdit->geometry().left() - gap);
    GrowLeftToFit(*m_addButton, m_passwordEdit->geometry().right() + gap);
    GrowLeftToFit(*m_importButton, du.x(5));
    GrowLeftToFit(*m_deleteButton, du.x(5));
    FitRowToTheRight({m_unmountButton, m_mountButton, m_acquireButton, m_exitButton}, du.x(5));
}

void MainWindow::EnsureInitialised()
{
    Q_ASSERT(IsWindowThread());
    if (m_initialised)
        return;
    m_initialised = true;
    (void)UpdateData(false);  // filling the controls cannot fail
    setWindowTitle(Tr(Ids::kAppTitle) + GetInstanceSuffix());
    m_startDir = fenrow::platform::CurrentDirectory();
    {
        std::lock_guard lock(m_logPathMutex);
        if (m_logPath.empty())
            m_logPath = DefaultLogPath(m_startDir);
    }
    m_logWindow = nullptr;
    m_logSaved.store(true);
    m_busy.store(false);
    InitCameraList();
    m_portEdit->setText(QStringLiteral("80"));
    m_accountEdit->setText(QStringLiteral("root"));
    m_hostEdit->setFocus(Qt::OtherFocusReason);

    m_camerasAtOnce = ReadCamerasAtOnce();
    for (QAction* choice : m_camerasAtOnceGroup->actions())
        choice->setChecked(choice->data().toInt() == m_camerasAtOnce);

    const QString aboutText = Tr(Ids::kAboutTitle);
    if (!aboutText.isEmpty()) {
        m_systemMenu->addSeparator();
        m_aboutAction = m_systemMenu->addAction(aboutText);
        m_aboutAction->setObjectName(QStringLiteral("aboutAction"));
        m_aboutAction->setData(kCommandAbout);
        // The menu-less way to the About box: F1 anywhere in the window.
        m_aboutAction->setShortcut(QKeySequence(Qt::Key_F1));
        m_aboutAction->setShortcutContext(Qt::WindowShortcut);
        addAction(m_aboutAction);
        connect(m_aboutAction, &QAction::triggered, this, &MainWindow::OnAbout);
    }
}

void MainWindow::OnAbout()
{
    if (IsBusy())
        return;
    AboutDialog about(this);
    about.exec();
}

void MainWindow::OnCamerasAtOnce(QAction* choice)
{
    Q_ASSERT(IsWindowThread());
    // The menu is greyed during a run; a run in progress keeps the number it
    // started with in any case, and so does the check mark, which the group
    // has already moved.
    if (IsBusy()) {
        for (QAction* item : m_camerasAtOnceGroup->actions())
            item->setChecked(item->data().toInt() == m_camerasAtOnce);
        return;
    }
    m_camerasAtOnce = choice->data().toInt();
    // Not kept is no reason to bother the user: the choice holds until the
    // program ends all the same.
    (void)WriteCamerasAtOnce(m_camerasAtOnce);
}

void MainWindow::SetMainWindowEnabled(bool enabled)
{
    Q_ASSERT(IsWindowThread());
    setEnabled(enabled);
}

void MainWindow::InitCameraList()
{
    std::vector<int> widths;
    LoadListWidths(widths, 3, 0, UiStrings().Language());
    // A width table that is missing altogether would leave the list without
    // widths; the English values stand in.
    static constexpr int kFallbackWidths[] = {115, 80, 120};
    for (std::size_t i = widths.size(); i < 3; ++i)
        widths.push_back(kFallbackWidths[i]);

    m_cameraList->setColumnCount(3);
    m_cameraList->setHeaderLabels({Tr(Ids::kHeaderHostName), Tr(Ids::kHeaderHttpPort), Tr(Ids::kHeaderAccount)});
    for (int column = 0; column < 3; ++column)
        m_cameraList->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // The table's widths were made for the templates' font; scaled to this
    // font they keep room for what they were sized to hold, and never leave
    // a header cut.
    const DialogUnits units(font());
    for (int column = 0; column < 2; ++column) {
        widths[column] = std::max(units.scaledWidth(widths[column]), m_cameraList->header()->sectionSizeHint(column));
        m_cameraList->setColumnWidth(column, widths[column]);
    }
    // The third column takes the rest of the list's client width.
    const int rest = m_cameraList->viewport()->width() - widths[0] - widths[1];
    m_cameraList->setColumnWidth(2, std::max(rest, 0));
}

bool MainWindow::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_inputHost = m_hostEdit->text();
        m_inputPort = m_portEdit->text();
        m_inputAccount = m_accountEdit->text();
        m_inputPassword = m_passwordEdit->text();
        m_backupFile = m_backupEdit->text();
    } else {
        m_hostEdit->setText(m_inputHost);
        m_portEdit->setText(m_inputPort);
        m_accountEdit->setText(m_inputAccount);
        m_passwordEdit->setText(m_inputPassword);
        m_backupEdit->setText(m_backupFile);
    }
    return true;
}

QString MainWindow::LogPath() const
{
    std::lock_guard lock(m_logPathMutex);
    return FromBytes(m_logPath);
}

void MainWindow::SetLogPath(const QString& path)
{
    Q_ASSERT(IsWindowThread());
    std::lock_guard lock(m_logPathMutex);
    m_logPath = ToBytes(path);
}

void MainWindow::SetKeepAwakeForTesting(std::unique_ptr<KeepAwake> keepAwake)
{
    Q_ASSERT(IsWindowThread());
    m_keepAwake = std::move(keepAwake);
}

void MainWindow::EnableSystemMenu(bool enabled)
{
    for (QAction* action : m_systemMenu->actions()) {
        if (action == m_closeAction || action->data().toInt() == kCommandAbout ||
            action == m_camerasAtOnceMenu->menuAction())
            action->setEnabled(enabled);
    }
}

void MainWindow::showEvent(QShowEvent* event)
{
    EnsureInitialised();
    QDialog::showEvent(event);
}

void MainWindow::accept()
{
    // The template's OK button is hidden and disabled: Enter ends nothing.
}

void MainWindow::reject()
{
    Q_ASSERT(IsWindowThread());
    // OnCancel: Exit, the window's close button and the menu's Close.
    if (g_closing)
        return;
    g_closing = true;
    if (!m_logSaved.load()) {
        DisabledWindowGuard logDisabled(m_logWindow);
        if (!AskQuestion(Ids::kAskExitUnsaved, this)) {
            g_closing = false;
            return;
        }
        logDisabled.KeepDisabled();
    }
    m_cameraList->DeleteAllItemsWithData();
    g_closing = false;
    QDialog::reject();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // During a run Exit is disabled and Close is greyed: the window stays.
    if (m_busy.load()) {
        event->ignore();
        return;
    }
    event->ignore();
    reject();
}

void MainWindow::changeEvent(QEvent* event)
{
    // OnActivate: while this window is disabled (the log window's save
    // dialog is open, for instance) activating it activates the log window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled() && m_logWindow)
        m_logWindow->activateWindow();
    QDialog::changeEvent(event);
}

void MainWindow::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_timerId && m_timerId != 0) {
        if (m_keepAwake)
            m_keepAwake->Poke();
    }
    QDialog::timerEvent(event);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // The log window is watched only for its frame: its keys stay its own.
    if (watched == m_logWindow) {
        if (type == QEvent::Move || type == QEvent::Resize)
            PlaceFramedLogWindow();
        return QDialog::eventFilter(watched, event);
    }
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool selectAll =
            key->key() == Qt::Key_A && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        // Delete in the camera list is the Delete button, under its rule:
        // rows selected and no run in progress.
        if (type == QEvent::KeyPress && watched == m_cameraList && key->key() == Qt::Key_Delete &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            if (m_deleteButton->isEnabled())
                OnDeleteCamera();
            event->accept();
            return true;
        }
        if (selectAll || escape) {
            if (type == QEvent::KeyPress && selectAll)
                OnSelectAll();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_systemMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::StopRun()
{
    m_worker.RequestStop();
}

void MainWindow::GiveUpRun()
{
    m_worker.GiveUpCamerasInProgress();
}
