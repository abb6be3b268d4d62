// The run command of the main window, the end of a run and the keep-awake
// timer; the log window as the run's companion.
#include "gui/main/MainWindow.h"

#include "core/res/StringIds.h"
#include "gui/common/BusyFlag.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/InstanceSuffix.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WindowPlacement.h"
#include "gui/common/WindowThread.h"
#include "gui/main/CameraListView.h"
#include "gui/main/FileFilter.h"
#include "gui/platform/KeepAwake.h"

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <charconv>

namespace {

// Program-wide guard of the Browse command.
bool g_browsing = false;

// The leading decimal number of a port text; the list holds only valid port
// texts, so this never meets anything but plain digits.
uint16_t LeadingPort(const std::string& text)
{
    unsigned value = 0;
    std::from_chars(text.data(), text.data() + text.size(), value);
    return static_cast<uint16_t>(value);
}

}  // namespace

void MainWindow::OnAcquireInformation()
{
    m_runOperation = Operation::AcquireInformation;
    BeginRun();
}

void MainWindow::OnUnmount()
{
    m_runOperation = Operation::Unmount;
    BeginRun();
}

void MainWindow::OnMount()
{
    m_runOperation = Operation::Mount;
    BeginRun();
}

void MainWindow::BeginRun()
{
    Q_ASSERT(IsWindowThread());
    if (m_busy.exchange(true))
        return;
    if (!MayStartOverUnsavedLog()) {
        m_busy.store(false);
        return;
    }

    m_cameraCount = std::min(m_cameraList->GetItemCount(), kMaxCameras);
    for (int row = 0; row < m_cameraCount; ++row) {
        CameraEntry& entry = m_entries[static_cast<std::size_t>(row)];
        entry.host = m_cameraList->GetItemBytes(row, 0);
        entry.port = LeadingPort(m_cameraList->GetItemBytes(row, 1));
        entry.account = m_cameraList->GetItemBytes(row, 2);
        entry.password = m_cameraList->GetRowPasswordBytes(row);
    }

    // The buttons stay disabled while the list is empty, so a run of no
    // camera can only be asked for directly; it is turned away.
    if (m_cameraCount == 0) {
        m_busy.store(false);
        return;
    }
    m_runCameraCount = m_cameraCount;
    StartRunOverEntries();
}

void MainWindow::RunAgainOnFailedCameras()
{
    Q_ASSERT(IsWindowThread());
    if (!m_logWindow || m_busy.exchange(true))
        return;
    // Copied first: the question below lets the window thread serve events.
    const std::vector<int> failed = m_logWindow->FailedCameraIndexes();
    if (failed.empty() || !MayStartOverUnsavedLog()) {
        m_busy.store(false);
        return;
    }
    // The indexes are the last run's positions in m_entries, rising, so the
    // failed entries move to the front in place, in list order. m_entries
    // keeps the cameras of the run until the next one begins, whatever the
    // camera list has become since.
    int count = 0;
    for (const int index : failed) {
        if (index < count || index >= m_runCameraCount)
            continue;  // never from a run's own log; kept out all the same
        m_entries[static_cast<std::size_t>(count++)] = m_entries[static_cast<std::size_t>(index)];
    }
    if (count == 0) {
        m_busy.store(false);
        return;
    }
    m_runCameraCount = count;
    StartRunOverEntries();
}

bool MainWindow::MayStartOverUnsavedLog()
{
    if (m_logSaved.load())
        return true;
    const DisabledWindowGuard logDisabled(m_logWindow);
    return AskQuestion(Ids::kAskStartUnsaved, this);
}

void MainWindow::StartRunOverEntries()
{
    Q_ASSERT(IsWindowThread());
    for (QPushButton* button : {m_acquireButton, m_mountButton, m_unmountButton, m_exitButton, m_browseButton,
                                m_addButton, m_importButton, m_deleteButton})
        button->setEnabled(false);
    EnableSystemMenu(false);

    if (!m_logWindow)
        CreateLogWindow();
    else
        m_logWindow->RestoreAndRaise();
    if (!m_logWindow) {
        // Without a log window the run would have nowhere to log.
        m_busy.store(false);
        FinishRunOnWindowThread();
        return;
    }
    m_logWindow->PrepareForRun();
    {
        // The run's lines reach the disk as they come, beside the file that
        // the automatic write appends them to.
        std::lock_guard lock(m_logPathMutex);
        m_logWindow->Log().Pending().KeepJournalBeside(m_logPath);
    }

    m_logSaved.store(false);
    m_timerId = startTimer(m_keepAwakePeriodMs);
    if (m_keepAwake)
        m_keepAwake->Poke();
    m_runThreadActive.store(true);
    RunOptions options;
    options.jobs = m_camerasAtOnce;
    const bool started = m_workerStartForTesting ? m_workerStartForTesting(*this) : m_worker.StartRun(*this, options);
    if (!started)
        RunNotStarted();
}

void MainWindow::RunNotStarted()
{
    Q_ASSERT(IsWindowThread());
    // No worker runs, so nothing was logged: the log is as saved as before.
    m_busy.store(false);
    m_logSaved.store(m_logWindow == nullptr || m_logWindow->Log().Pending().Empty());
    FinishRunOnWindowThread();
    m_runThreadActive.store(false);
}

OperationLog& MainWindow::GetLog()
{
    // The log window exists from BeginRun to the end of the run and cannot
    // be closed meanwhile.
    return m_logWindow->Log();
}

void MainWindow::FinishRun()
{
    m_busy.store(false);
    SaveLogFile();
    RunOnWindowThread(this, [this] { FinishRunOnWindowThread(); });
    m_runThreadActive.store(false);
}

void MainWindow::FinishRunOnWindowThread()
{
    Q_ASSERT(IsWindowThread());
    for (QPushButton* button : {m_acquireButton, m_mountButton, m_unmountButton})
        button->setEnabled(true);
    QPushButton* focus = m_acquireButton;
    switch (m_runOperation) {
    case Operation::Unmount:
        focus = m_unmountButton;
        break;
    case Operation::Mount:
        focus = m_mountButton;
        break;
    case Operation::AcquireInformation:
        focus = m_acquireButton;
        break;
    }
    focus->setFocus(Qt::OtherFocusReason);
    for (QPushButton* button : {m_exitButton, m_browseButton, m_addButton, m_importButton})
        button->setEnabled(true);
    ApplyDeleteRule();
    EnableSystemMenu(true);
    if (m_logWindow)
        m_logWindow->FinishRunState();
    if (m_timerId) {
        killTimer(m_timerId);
        m_timerId = 0;
    }
    if (m_keepAwake)
        m_keepAwake->Release();
}

void MainWindow::CreateLogWindow()
{
    Q_ASSERT(IsWindowThread());
    m_logWindow = new LogWindow(*this, GetInstanceSuffix());
    m_logWindowFramed = false;
    m_logWindow->installEventFilter(this);
    PlaceLogWindow(*m_logWindow);
    m_logWindow->show();
    m_logWindow->raise();
    m_logWindow->activateWindow();
}

void MainWindow::PlaceLogWindow(LogWindow& logWindow)
{
    Q_ASSERT(IsWindowThread());
    const QScreen* screen = this->screen();
    if (!screen)
        return;
    // Before its first show the log window has no frame; the window manager
    // gives it about the decoration of this window. Once it has one, its
    // own counts: a resizable window may get a grip this one lacks.
    const QSize ownDecoration = logWindow.frameGeometry().size() - logWindow.size();
    const QSize decoration = ownDecoration.isNull() ? frameGeometry().size() - size() : ownDecoration;
    const LogWindowPlacement placement =
        ArrangeLogWindow(screen->availableGeometry(), frameGeometry(), logWindow.OpeningSize() + decoration,
                         logWindow.SmallestSize() + decoration);
    if (placement.mainFrame != frameGeometry().topLeft())
        move(placement.mainFrame);
    logWindow.resize(placement.log.size() - decoration);
    logWindow.move(placement.log.topLeft());
}

void MainWindow::PlaceFramedLogWindow()
{
    Q_ASSERT(IsWindowThread());
    if (!m_logWindow || m_logWindowFramed)
        return;
    if ((m_logWindow->frameGeometry().size() - m_logWindow->size()).isNull())
        return;  // not framed yet
    m_logWindowFramed = true;
    m_logWindow->removeEventFilter(this);
    PlaceLogWindow(*m_logWindow);
}

void MainWindow::OnLogWindowDestroyed()
{
    Q_ASSERT(IsWindowThread());
    m_logWindow = nullptr;
}

void MainWindow::OnBrowse()
{
    BusyGuard guard(g_browsing);
    if (!guard.Entered())
        return;
    const DisabledWindowGuard logDisabled(m_logWindow);
    QFileDialog dialog(this, Tr(Ids::kAppTitle));
    dialog.setObjectName(QStringLiteral("browseFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFileFilter(Tr(Ids::kFilterAllFiles)));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) {
        const QString path = dialog.selectedFiles().constFirst();
        if (!path.isEmpty())
            m_backupEdit->setText(path);
    }
}
