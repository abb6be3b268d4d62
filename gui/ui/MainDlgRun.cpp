// The run command of the main window, the end of a run and the keep-awake
// timer; the log window as the run's companion.
#include "gui/ui/MainDlg.h"

#include "core/res/StringIds.h"
#include "gui/app/InstanceSuffix.h"
#include "gui/common/BusyFlag.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WindowPlacement.h"
#include "gui/common/WindowThread.h"
#include "gui/platform/KeepAwake.h"
#include "gui/ui/SpListCtrl.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <charconv>

namespace {

// Program-wide guard of the Browse command.
bool g_bBrowsing = false;

// The leading decimal number of a port text; the list holds only valid port
// texts, so this never meets anything but plain digits.
uint16_t LeadingPort(const std::string& text)
{
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return static_cast<uint16_t>(value);
}

}  // namespace

void CQNCMainDlg::OnAcquireInformation()
{
    m_nRunOperation = Operation::kAcquireInformation;
    BeginRun();
}

void CQNCMainDlg::OnUnmount()
{
    m_nRunOperation = Operation::kUnmount;
    BeginRun();
}

void CQNCMainDlg::OnMount()
{
    m_nRunOperation = Operation::kMount;
    BeginRun();
}

void CQNCMainDlg::BeginRun()
{
    if (m_bBusy.exchange(true))
        return;

    if (!m_bLogSaved.load()) {
        bool yes = false;
        {
            const CDisabledWindowGuard logDisabled(m_pLogDlg);
            yes = AskQuestion(Ids::kAskStartUnsaved, this);
        }
        if (!yes) {
            m_bBusy.store(false);
            return;
        }
    }

    m_nCameraCount = std::min(m_listCamera->GetItemCount(), kMaxCameras);
    for (int row = 0; row < m_nCameraCount; ++row) {
        CameraEntry& entry = m_entries[static_cast<std::size_t>(row)];
        entry.host = m_listCamera->GetItemBytes(row, 0);
        entry.port = LeadingPort(m_listCamera->GetItemBytes(row, 1));
        entry.account = m_listCamera->GetItemBytes(row, 2);
        entry.password = m_listCamera->GetRowPasswordBytes(row);
        PrepareCamera(row);
    }

    int canStart = 0;
    {
        const CDisabledWindowGuard logDisabled(m_pLogDlg);
        canStart = CanStartRun();
    }
    // The buttons stay disabled while the list is empty, so a run of no
    // camera can only be asked for directly; it is turned away like a refusal.
    if (canStart != 1 || m_nCameraCount == 0) {
        m_bBusy.store(false);
        return;
    }

    for (QPushButton* button : {m_pAcquireButton, m_pMountButton, m_pUnmountButton, m_pExitButton, m_pBrowseButton,
                                m_pAddButton, m_pImportButton, m_pDeleteButton})
        button->setEnabled(false);
    EnableSystemMenu(false);

    if (!m_pLogDlg)
        CreateLogWindow();
    else
        m_pLogDlg->RestoreAndRaise();
    if (!m_pLogDlg) {
        // Without a log window the run would have nowhere to log.
        m_bBusy.store(false);
        FinishRunOnWindowThread();
        return;
    }
    m_pLogDlg->PrepareForRun();

    m_bLogSaved.store(false);
    m_nTimerId = startTimer(m_nKeepAwakePeriodMs);
    if (m_pKeepAwake)
        m_pKeepAwake->Poke();
    m_bRunThreadActive.store(true);
    StartRun();
}

void CQNCMainDlg::RunNotStarted()
{
    // No worker runs, so nothing was logged: the log is as saved as before.
    m_bBusy.store(false);
    m_bLogSaved.store(m_pLogDlg == nullptr || m_pLogDlg->Log().Pending().Empty());
    FinishRunOnWindowThread();
    m_bRunThreadActive.store(false);
}

OperationLog& CQNCMainDlg::GetLog()
{
    // The log window exists from BeginRun to the end of the run and cannot
    // be closed meanwhile.
    return m_pLogDlg->Log();
}

void CQNCMainDlg::FinishRun()
{
    if (m_pLogDlg)
        m_pLogDlg->Log().ClearStop();
    m_bBusy.store(false);
    SaveLogFile();
    RunOnWindowThread(this, [this] { FinishRunOnWindowThread(); });
    m_bRunThreadActive.store(false);
}

void CQNCMainDlg::FinishRunOnWindowThread()
{
    for (QPushButton* button : {m_pAcquireButton, m_pMountButton, m_pUnmountButton})
        button->setEnabled(true);
    QPushButton* focus = m_nRunOperation == Operation::kUnmount ? m_pUnmountButton
                         : m_nRunOperation == Operation::kMount ? m_pMountButton
                                                                : m_pAcquireButton;
    focus->setFocus(Qt::OtherFocusReason);
    for (QPushButton* button : {m_pExitButton, m_pBrowseButton, m_pAddButton, m_pImportButton})
        button->setEnabled(true);
    ApplyDeleteRule();
    EnableSystemMenu(true);
    if (m_pLogDlg)
        m_pLogDlg->FinishRunState();
    if (m_nTimerId) {
        killTimer(m_nTimerId);
        m_nTimerId = 0;
    }
    if (m_pKeepAwake)
        m_pKeepAwake->Release();
}

bool CQNCMainDlg::CreateLogWindow()
{
    m_pLogDlg = new CQNCLogDlg(*this, GetInstanceSuffix());
    PlaceLogWindow(*m_pLogDlg);
    m_pLogDlg->show();
    m_pLogDlg->raise();
    m_pLogDlg->activateWindow();
    return true;
}

void CQNCMainDlg::PlaceLogWindow(QWidget& logWindow) const
{
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // The log window has no frame before its first show; the window manager
    // gives it the same decoration as this window.
    const QSize decoration = frameGeometry().size() - size();
    logWindow.move(LogWindowPosition(screen->availableGeometry(), frameGeometry(), logWindow.size() + decoration));
}

void CQNCMainDlg::OnLogWindowDestroyed()
{
    m_pLogDlg = nullptr;
}

void CQNCMainDlg::OnBrowse()
{
    CBusyGuard guard(g_bBrowsing);
    if (!guard.Entered())
        return;
    const CDisabledWindowGuard logDisabled(m_pLogDlg);
    QString path;
    BrowseFileName(path);
    if (!path.isEmpty())
        m_pBackupEdit->setText(path);
}
