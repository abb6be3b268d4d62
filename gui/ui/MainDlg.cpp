#include "gui/ui/MainDlg.h"

#include "gui/common/ByteLengthValidator.h"
#include "gui/common/DialogUnits.h"
#include "gui/common/TextFit.h"
#include "gui/common/UiStrings.h"
#include "gui/common/DisabledWindowGuard.h"
#include "core/log/LogFile.h"
#include "gui/platform/KeepAwake.h"
#include "core/platform/Platform.h"
#include "core/res/ListWidths.h"
#include "core/res/StringIds.h"
#include "core/res/StringTable.h"
#include "gui/app/InstanceSuffix.h"
#include "gui/app/MainWindowName.h"
#include "gui/ui/SpListCtrl.h"

#include <QAction>
#include <QCoreApplication>
#include <QEventLoop>
#include <QCloseEvent>
#include <QContextMenuEvent>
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
bool g_bClosing = false;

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
        edit->setValidator(new CByteLengthValidator(limit, edit));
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

CQNCMainDlg::CQNCMainDlg(int templateId, QWidget* parent)
    : QDialog(parent)
{
    Q_UNUSED(templateId);
    // Start-up finds the first copy's window by this name.
    setObjectName(QString::fromLatin1(kMainWindowObjectName));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setSizeGripEnabled(false);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_pKeepAwake = CreateSystemKeepAwake();
    CreateControls();
    PlaceControls();
}

CQNCMainDlg::~CQNCMainDlg()
{
    WaitForRunToEnd();
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    // The log window is destroyed first (DestroyWindow); it tells this window
    // through OnLogWindowDestroyed, which forgets the pointer.
    if (CQNCLogDlg* logDlg = m_pLogDlg) {
        m_pLogDlg = nullptr;
        delete logDlg;
    }
}

void CQNCMainDlg::WaitForRunToEnd()
{
    // A worker still inside its run may be waiting for this thread: let it end
    // before anything it reads goes away.
    if (!m_bRunThreadActive.load())
        return;
    if (m_pLogDlg)
        m_pLogDlg->Log().RequestStop();
    while (m_bRunThreadActive.load()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
}

void CQNCMainDlg::CreateControls()
{
    // Created in template order, which is also the tab order. The group box
    // comes first so that it lies beneath the fields it frames.
    m_pCameraGroup = new QGroupBox(Tr("main.group_camera"), this);
    m_pCameraGroup->setObjectName(QStringLiteral("cameraGroupBox"));

    m_pHostEdit = MakeEdit(this, "hostEdit", kHostLimit);
    m_pPortEdit = MakeEdit(this, "portEdit", kPortLimit);
    m_pPortEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pPortEdit));
    m_pAccountEdit = MakeEdit(this, "accountEdit", kAccountLimit);
    m_pPasswordEdit = MakeEdit(this, "passwordEdit", kPasswordLimit);
    m_pPasswordEdit->setEchoMode(QLineEdit::Password);

    m_pAddButton = MakeButton(this, "addCameraButton", Tr("main.button_add"));
    m_pImportButton = MakeButton(this, "importCameraFileButton", Tr("main.button_import"));

    m_listCamera = new CSpListCtrl(this);
    m_listCamera->setObjectName(QStringLiteral("cameraList"));

    m_pDeleteButton = MakeButton(this, "deleteCameraButton", Tr("main.button_delete"));
    m_pDeleteButton->setEnabled(false);
    m_pUnmountButton = MakeButton(this, "unmountButton", Tr("main.button_unmount"));
    m_pUnmountButton->setEnabled(false);
    m_pMountButton = MakeButton(this, "mountButton", Tr("main.button_mount"));
    m_pMountButton->setEnabled(false);
    m_pAcquireButton = MakeButton(this, "acquireButton", Tr("main.button_acquire"));
    m_pAcquireButton->setEnabled(false);
    m_pExitButton = MakeButton(this, "exitButton", Tr("main.button_exit"));

    // The backup-file controls belong to the layout but nothing shows them.
    m_pBackupEdit = MakeEdit(this, "backupFileEdit", 0);
    m_pBackupEdit->hide();
    m_pBrowseButton = MakeButton(this, "browseButton", Tr("main.button_browse"));
    m_pBrowseButton->hide();

    m_pOkButton = MakeButton(this, "okButton", Tr("common.button_ok"));
    m_pOkButton->hide();
    m_pOkButton->setEnabled(false);
    // The template's default is this hidden, disabled OK button. Without a
    // standing default Qt would promote the first button after the host
    // field (Add) on show, and Enter in any field would press it.
    m_pOkButton->setDefault(true);

    const Qt::Alignment leftCentred = Qt::AlignLeft | Qt::AlignVCenter;
    m_pAccountLabel = MakeLabel(this, "accountLabel", Tr("main.label_account"), leftCentred);
    m_pPasswordLabel = MakeLabel(this, "passwordLabel", Tr("main.label_password"), leftCentred);
    m_pBackupLabel = MakeLabel(this, "backupFileLabel", Tr("main.label_backup"), Qt::AlignLeft | Qt::AlignTop);
    m_pBackupLabel->hide();
    m_pHostLabel = MakeLabel(this, "hostLabel", Tr("main.label_host"), leftCentred);

    m_pDivider = new QFrame(this);
    m_pDivider->setObjectName(QStringLiteral("dividerLine"));
    m_pDivider->setFrameShape(QFrame::HLine);
    m_pDivider->setFrameShadow(QFrame::Sunken);

    m_pCounter = MakeLabel(this, "cameraCounterLabel", QStringLiteral("0 / %1").arg(kMaxCameras),
                           Qt::AlignRight | Qt::AlignTop);
    m_pPortLabel = MakeLabel(this, "portLabel", Tr("main.label_port"), leftCentred);

    m_pAccountLabel->setBuddy(m_pAccountEdit);
    m_pPasswordLabel->setBuddy(m_pPasswordEdit);
    m_pHostLabel->setBuddy(m_pHostEdit);
    m_pPortLabel->setBuddy(m_pPortEdit);

    connect(m_pAcquireButton, &QPushButton::clicked, this, &CQNCMainDlg::OnAcquireInformation);
    connect(m_pUnmountButton, &QPushButton::clicked, this, &CQNCMainDlg::OnUnmount);
    connect(m_pMountButton, &QPushButton::clicked, this, &CQNCMainDlg::OnMount);
    connect(m_pBrowseButton, &QPushButton::clicked, this, &CQNCMainDlg::OnBrowse);
    connect(m_pAddButton, &QPushButton::clicked, this, &CQNCMainDlg::OnAddCamera);
    connect(m_pImportButton, &QPushButton::clicked, this, &CQNCMainDlg::OnAddFromFile);
    connect(m_pDeleteButton, &QPushButton::clicked, this, &CQNCMainDlg::OnDeleteCamera);
    connect(m_pExitButton, &QPushButton::clicked, this, &CQNCMainDlg::reject);
    connect(m_listCamera, &QTreeWidget::itemSelectionChanged, this, &CQNCMainDlg::OnCameraListItemChanged);

    // Ctrl+A and Esc are taken before any control sees them, as an
    // accelerator table would: Ctrl+A never selects text in a field, and
    // Esc never closes the window.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);

    m_pSystemMenu = new QMenu(this);
    m_pSystemMenu->setObjectName(QStringLiteral("systemMenu"));
    m_pCloseAction = m_pSystemMenu->addAction(Tr("log.button_close"));
    m_pCloseAction->setObjectName(QStringLiteral("closeAction"));
    connect(m_pCloseAction, &QAction::triggered, this, &CQNCMainDlg::reject);
}

void CQNCMainDlg::PlaceControls()
{
    const DialogUnits du(font());
    setFixedSize(du.x(526), du.y(305));
    m_pHostEdit->setGeometry(du.rect(123, 17, 85, 14));
    m_pPortEdit->setGeometry(du.rect(318, 17, 48, 14));
    m_pAccountEdit->setGeometry(du.rect(123, 37, 85, 14));
    m_pPasswordEdit->setGeometry(du.rect(123, 57, 85, 14));
    m_pAddButton->setGeometry(du.rect(384, 60, 131, 13));
    m_pImportButton->setGeometry(du.rect(384, 83, 131, 13));
    m_listCamera->setGeometry(du.rect(5, 109, 515, 148));
    m_pDeleteButton->setGeometry(du.rect(384, 260, 131, 13));
    m_pUnmountButton->setGeometry(du.rect(230, 286, 69, 14));
    m_pMountButton->setGeometry(du.rect(307, 286, 70, 14));
    m_pAcquireButton->setGeometry(du.rect(384, 286, 70, 14));
    m_pExitButton->setGeometry(du.rect(468, 286, 48, 14));
    m_pBackupEdit->setGeometry(du.rect(123, 166, 243, 14));
    m_pBrowseButton->setGeometry(du.rect(384, 166, 48, 14));
    m_pCameraGroup->setGeometry(du.rect(5, 6, 515, 71));
    m_pOkButton->setGeometry(du.rect(403, 32, 22, 13));
    m_pAccountLabel->setGeometry(du.rect(14, 40, 96, 8));
    m_pPasswordLabel->setGeometry(du.rect(14, 60, 96, 8));
    m_pBackupLabel->setGeometry(du.rect(14, 169, 96, 8));
    m_pHostLabel->setGeometry(du.rect(14, 20, 96, 8));
    const QRect divider = du.rect(5, 278, 515, 1);
    m_pDivider->setGeometry(divider.x(), divider.y(), divider.width(), 2);
    m_pCounter->setGeometry(du.rect(459, 99, 56, 8));
    m_pPortLabel->setGeometry(du.rect(243, 20, 65, 8));
    FitTexts(du);
}

void CQNCMainDlg::FitTexts(const DialogUnits& du)
{
    // The template is sized for English; a longer translation widens its
    // control into the free room beside it, never over a neighbour.
    const int gap = du.x(4);
    for (QLabel* label : {m_pHostLabel, m_pAccountLabel, m_pPasswordLabel})
        GrowRightToFit(*label, m_pHostEdit->geometry().left() - gap);
    GrowRightToFit(*m_pPortLabel, m_pPortEdit->geometry().left() - gap);
    GrowLeftToFit(*m_pAddButton, m_pPasswordEdit->geometry().right() + gap);
    GrowLeftToFit(*m_pImportButton, du.x(5));
    GrowLeftToFit(*m_pDeleteButton, du.x(5));
    FitRowToTheRight({m_pUnmountButton, m_pMountButton, m_pAcquireButton, m_pExitButton}, du.x(5));
}

void CQNCMainDlg::EnsureInitialised()
{
    if (m_bInitialised)
        return;
    m_bInitialised = true;
    OnInitDialog();
}

void CQNCMainDlg::OnInitDialog()
{
    (void)UpdateData(false);  // filling the controls cannot fail
    setWindowTitle(Tr(Ids::kAppTitle) + GetInstanceSuffix());
    m_strStartDir = fenrow::platform::CurrentDirectory();
    {
        std::lock_guard lock(m_logPathMutex);
        if (m_strLogPath.empty())
            m_strLogPath = DefaultLogPath(m_strStartDir);
    }
    m_pLogDlg = nullptr;
    m_bLogSaved.store(true);
    m_bBusy.store(false);
    InitCameraList();
    m_pPortEdit->setText(QStringLiteral("80"));
    m_pAccountEdit->setText(QStringLiteral("root"));
    m_pHostEdit->setFocus(Qt::OtherFocusReason);
}

void CQNCMainDlg::InitCameraList()
{
    std::vector<int> widths;
    LoadListWidths(widths, GetCameraColumnCount(), 0, UiStrings().Language());
    // A width table that is missing altogether would leave the list without
    // widths; the English values stand in.
    static constexpr int kFallbackWidths[] = {115, 80, 120};
    for (std::size_t i = widths.size(); i < 3; ++i)
        widths.push_back(kFallbackWidths[i]);

    m_listCamera->setColumnCount(3);
    m_listCamera->setHeaderLabels({Tr(Ids::kHeaderHostName), Tr(Ids::kHeaderHttpPort), Tr(Ids::kHeaderAccount)});
    for (int column = 0; column < 3; ++column)
        m_listCamera->headerItem()->setTextAlignment(column, Qt::AlignLeft | Qt::AlignVCenter);
    // The table's widths were made for the templates' font; scaled to this
    // font they keep room for what they were sized to hold, and never leave
    // a header cut.
    const DialogUnits units(font());
    for (int column = 0; column < 2; ++column) {
        widths[column] = std::max(units.scaledWidth(widths[column]), m_listCamera->header()->sectionSizeHint(column));
        m_listCamera->setColumnWidth(column, widths[column]);
    }
    // The third column takes the rest of the list's client width.
    const int rest = m_listCamera->viewport()->width() - widths[0] - widths[1];
    m_listCamera->setColumnWidth(2, std::max(rest, 0));
    AddCameraColumns(widths);
}

bool CQNCMainDlg::UpdateData(bool saveAndValidate)
{
    if (saveAndValidate) {
        m_strInputHost = m_pHostEdit->text();
        m_strInputPort = m_pPortEdit->text();
        m_strInputAccount = m_pAccountEdit->text();
        m_strInputPassword = m_pPasswordEdit->text();
        m_strBackupFile = m_pBackupEdit->text();
    } else {
        m_pHostEdit->setText(m_strInputHost);
        m_pPortEdit->setText(m_strInputPort);
        m_pAccountEdit->setText(m_strInputAccount);
        m_pPasswordEdit->setText(m_strInputPassword);
        m_pBackupEdit->setText(m_strBackupFile);
    }
    return true;
}

QString CQNCMainDlg::LogPath() const
{
    std::lock_guard lock(m_logPathMutex);
    return FromBytes(m_strLogPath);
}

void CQNCMainDlg::SetLogPath(const QString& path)
{
    std::lock_guard lock(m_logPathMutex);
    m_strLogPath = ToBytes(path);
}

void CQNCMainDlg::SetKeepAwake(std::unique_ptr<IKeepAwake> keepAwake)
{
    m_pKeepAwake = std::move(keepAwake);
}

void CQNCMainDlg::EnableSystemMenu(bool enabled)
{
    for (QAction* action : m_pSystemMenu->actions()) {
        if (action == m_pCloseAction || action->data().toInt() == kCommandAbout)
            action->setEnabled(enabled);
    }
}

void CQNCMainDlg::showEvent(QShowEvent* event)
{
    EnsureInitialised();
    QDialog::showEvent(event);
}

void CQNCMainDlg::accept()
{
    // The template's OK button is hidden and disabled: Enter ends nothing.
}

void CQNCMainDlg::reject()
{
    // OnCancel: Exit, the window's close button and the menu's Close.
    if (g_bClosing)
        return;
    g_bClosing = true;
    if (!m_bLogSaved.load()) {
        CDisabledWindowGuard logDisabled(m_pLogDlg);
        if (!AskQuestion(Ids::kAskExitUnsaved, this)) {
            g_bClosing = false;
            return;
        }
        logDisabled.KeepDisabled();
    }
    m_listCamera->DeleteAllItemsWithData();
    g_bClosing = false;
    QDialog::reject();
}

void CQNCMainDlg::closeEvent(QCloseEvent* event)
{
    // During a run Exit is disabled and Close is greyed: the window stays.
    if (m_bBusy.load()) {
        event->ignore();
        return;
    }
    event->ignore();
    reject();
}

void CQNCMainDlg::changeEvent(QEvent* event)
{
    // OnActivate: while this window is disabled (the log window's save
    // dialog is open, for instance) activating it activates the log window.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !isEnabled() && m_pLogDlg)
        m_pLogDlg->activateWindow();
    QDialog::changeEvent(event);
}

void CQNCMainDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == m_nTimerId && m_nTimerId != 0) {
        if (m_pKeepAwake)
            m_pKeepAwake->Poke();
    }
    QDialog::timerEvent(event);
}

void CQNCMainDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool CQNCMainDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool selectAll = key->key() == Qt::Key_A
                               && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
        const bool escape = key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
        if (selectAll || escape) {
            if (type == QEvent::KeyPress && selectAll)
                OnSelectAll();
            event->accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CQNCMainDlg::contextMenuEvent(QContextMenuEvent* event)
{
    m_pSystemMenu->popup(event->globalPos());
    event->accept();
}
