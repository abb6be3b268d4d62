#include "gui/main/MainWindow.h"

#include "core/list/CameraInput.h"
#include "core/res/StringIds.h"
#include "gui/common/AboutDialog.h"
#include "gui/common/ProgramIcon.h"
#include "gui/common/UiStrings.h"
#include "gui/main/FileFilter.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

MainWindow::MainWindow(QWidget* parent) : CQNCMainDlg(kTemplateMain, parent)
{
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    AboutDialog::SetLogWindowLookup([this]() -> QWidget* { return CurrentLogWindow(); });
}

MainWindow::~MainWindow()
{
    AboutDialog::SetLogWindowLookup(nullptr);
    // m_worker joins its threads when destroyed; a run still in progress
    // may be waiting for this thread, so it is let to end first.
    WaitForRunToEnd();
}

void MainWindow::OnInitDialog()
{
    CQNCMainDlg::OnInitDialog();
    const QString aboutText = Tr(Ids::kAboutTitle);
    if (!aboutText.isEmpty()) {
        SystemMenu()->addSeparator();
        m_aboutAction = SystemMenu()->addAction(aboutText);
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

int MainWindow::CanStartRun()
{
    return 1;
}

int MainWindow::GetCameraColumnCount()
{
    return 3;
}

void MainWindow::AddCameraColumns(const std::vector<int>&) {}

void MainWindow::OnCameraAdded(int) {}

void MainWindow::BrowseFileName(QString& path)
{
    QFileDialog dialog(this, Tr(Ids::kAppTitle));
    dialog.setObjectName(QStringLiteral("browseFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFileFilter(Tr(Ids::kFilterAllFiles)));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().constFirst();
}

int MainWindow::CheckImportedRow(const std::vector<std::string>&)
{
    return 0;
}

void MainWindow::ReportImportError(int)
{
    ShowErrorMessage(Ids::kCameraFileUnreadable, DisplayCode::kCameraFileUnreadable);
}

void MainWindow::OnCameraImported(int, const std::vector<std::string>&) {}

void MainWindow::PrepareCamera(int) {}

void MainWindow::StartRun()
{
    if (!m_worker.StartRun(*this))
        RunNotStarted();
}

void MainWindow::StopRun()
{
    m_worker.RequestStop();
}
