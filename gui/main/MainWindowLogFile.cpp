// The log file of the main window: the automatic write at the end of a run,
// the Save command and the questions about unwritten log text.
#include "gui/main/MainWindow.h"

#include "core/list/CameraInput.h"
#include "core/log/LogFile.h"
#include "core/res/StringIds.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WarningBox.h"
#include "gui/common/WindowThread.h"
#include "gui/main/FileFilter.h"

#include <QDir>
#include <QFileDialog>

namespace {

// Set once a Save command has written the log; from then on the Save dialog
// proposes the file chosen last instead of the bare file name.
bool g_logPathChosen = false;

// A failed write of the log file, with the file and the system's reason as
// the box's second paragraph.
void ShowWriteFailure(QWidget* owner, int messageId, const std::string& path, const std::string& reason)
{
    ShowWarningBox(owner, Tr(Ids::kAppTitle), Tr(messageId), QStringLiteral("warningMessageBox"),
                   Tr("where.log_write").arg(QDir::toNativeSeparators(FromBytes(path)), FromBytes(reason)));
}

}  // namespace

bool MainWindow::AskQuestion(int messageId, QWidget* owner)
{
    Q_ASSERT(IsWindowThread());
    return AskWarningQuestion(owner, Tr(Ids::kAppTitle), Tr(messageId), QStringLiteral("questionMessageBox"));
}

void MainWindow::ShowErrorMessage(int messageId, DisplayCode displayCode, const QString& where)
{
    Q_ASSERT(IsWindowThread());
    const DisabledWindowGuard logDisabled(m_logWindow);
    ShowWarningBox(this, Tr(Ids::kAppTitle), FromBytes(FormatErrorMessage(UiStrings(), messageId, displayCode)),
                   QStringLiteral("errorMessageBox"), where);
}

// Copies the path under the lock, so a Save command on the window thread cannot change it during
// the write. Any failure, including having no log window, is reported on the window thread. path
// and reason are captured by reference; this only holds because RunOnWindowThread waits for the
// report to finish.
void MainWindow::SaveLogFile()
{
    std::string path;
    {
        std::lock_guard lock(m_logPathMutex);
        path = m_logPath;
    }
    std::string reason;
    if (m_logWindow && WritePendingLog(m_logWindow->Log().Pending(), path, &reason)) {
        m_logSaved.store(true);
        return;
    }
    RunOnWindowThread(this, [this, &path, &reason] { ReportAutoSaveFailure(path, reason); });
    // Stored after the report too, since ReportAutoSaveFailure has already stored false on the
    // window thread.
    m_logSaved.store(false);
}

void MainWindow::ReportAutoSaveFailure(const std::string& path, const std::string& reason)
{
    Q_ASSERT(IsWindowThread());
    // Greyed while the box is open, so no command of the main window can start a run or a save
    // over the failure report.
    setEnabled(false);
    ShowWriteFailure(m_logWindow ? static_cast<QWidget*>(m_logWindow) : this, Ids::kAutoSaveLogFailed, path, reason);
    // Brings back the log window's Save button, so the unwritten text can still be written to
    // another file by hand.
    if (m_logWindow)
        m_logWindow->ShowSaveButton(true);
    setEnabled(true);
    m_logSaved.store(false);
    if (m_logWindow)
        m_logWindow->RestoreAndRaise();
}

// Until a Save has succeeded, the dialog proposes the bare kLogFileName. The earlier path is kept
// in remembered, so a cancel or a failed write puts it back and the automatic write keeps its
// target.
void MainWindow::SaveLogAs()
{
    Q_ASSERT(IsWindowThread());
    setEnabled(false);
    std::string remembered;
    {
        std::lock_guard lock(m_logPathMutex);
        remembered = m_logPath;
        // LogPath() below reads this value after the lock scope has ended.
        if (!g_logPathChosen)
            m_logPath = kLogFileName;
    }
    QWidget* owner = m_logWindow ? static_cast<QWidget*>(m_logWindow) : this;
    QFileDialog dialog(owner, Tr(Ids::kAppTitle));
    dialog.setObjectName(QStringLiteral("saveLogFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("log"));
    dialog.setNameFilter(ToQtFileFilter(Tr(Ids::kFilterLogFiles)));
    dialog.selectFile(LogPath());

    // Cancel, or an accept with no file, leaves the log text unwritten and m_logSaved as it was.
    const bool chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    if (!chosen) {
        if (!g_logPathChosen)
            SetLogPath(FromBytes(remembered));
        setEnabled(true);
        return;
    }
    const std::string target = ToBytes(dialog.selectedFiles().constFirst());
    std::string reason;
    // On success the chosen file becomes m_logPath, so the next automatic write and the next
    // journal go beside it. Setting g_logPathChosen makes the next Save propose this file.
    if (m_logWindow && WritePendingLog(m_logWindow->Log().Pending(), target, &reason)) {
        m_logSaved.store(true);
        {
            std::lock_guard lock(m_logPathMutex);
            m_logPath = target;
        }
        m_logWindow->ShowSaveButton(false);
        g_logPathChosen = true;
    } else {
        setEnabled(false);
        ShowWriteFailure(owner, Ids::kSaveLogFailed, target, reason);
        setEnabled(true);
        m_logSaved.store(false);
        if (!g_logPathChosen)
            SetLogPath(FromBytes(remembered));
    }
    setEnabled(true);
}
