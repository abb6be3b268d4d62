/*
 * Completes the main dialog by filling CQNCMainDlg's hooks. The constructor sets the program icon
 * and registers this window's log window with the About box, and the destructor clears that
 * registration. OnInitDialog adds an About item, reachable by F1, to the window's menu. The camera
 * hooks are left mostly empty, and a run is handed to m_worker.
 */
#include "gui/ui/MUDlg.h"

#include "core/list/CameraInput.h"
#include "core/res/StringIds.h"
#include "gui/app/AboutDlg.h"
#include "gui/app/ProgramIcon.h"
#include "gui/common/UiStrings.h"
#include "gui/ui/FileFilter.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>

CQNCMUDlg::CQNCMUDlg(QWidget* parent) : CQNCMainDlg(kTemplateMain, parent), m_cardMessages(UiStrings())
{
    const QIcon icon = ProgramIcon();
    if (!icon.isNull())
        setWindowIcon(icon);
    // Cleared in the destructor, so the About box never asks a destroyed window for its log
    // window.
    CAboutDlg::SetLogWindowLookup([this]() -> QWidget* { return LogWindow(); });
}

CQNCMUDlg::~CQNCMUDlg()
{
    CAboutDlg::SetLogWindowLookup(nullptr);
    // m_worker joins its threads when destroyed; a run still in progress
    // may be waiting for this thread, so it is let to end first.
    WaitForRunToEnd();
}

void CQNCMUDlg::OnInitDialog()
{
    CQNCMainDlg::OnInitDialog();
    const QString aboutText = Tr(Ids::kAboutTitle);
    // When the title has no translation, no About item is added and F1 does nothing.
    if (!aboutText.isEmpty()) {
        SystemMenu()->addSeparator();
        m_pAboutAction = SystemMenu()->addAction(aboutText);
        m_pAboutAction->setObjectName(QStringLiteral("aboutAction"));
        // EnableSystemMenu finds the item by this data to grey it along with Close.
        m_pAboutAction->setData(kCommandAbout);
        // The menu-less way to the About box: F1 anywhere in the window.
        m_pAboutAction->setShortcut(QKeySequence(Qt::Key_F1));
        m_pAboutAction->setShortcutContext(Qt::WindowShortcut);
        // Added to the window as well, so F1 works while the menu is closed.
        addAction(m_pAboutAction);
        connect(m_pAboutAction, &QAction::triggered, this, &CQNCMUDlg::OnAbout);
    }
}

void CQNCMUDlg::OnAbout()
{
    // While a run is in progress, the About box does not open.
    if (IsBusy())
        return;
    CAboutDlg about(this);
    about.exec();
}

void CQNCMUDlg::GetResultMessage(int code, std::string& text) const
{
    m_cardMessages.GetResultMessage(code, text);
}

int CQNCMUDlg::CanStartRun()
{
    return 1;
}

int CQNCMUDlg::GetCameraColumnCount()
{
    // Three columns, which InitCameraList also sets.
    return 3;
}

void CQNCMUDlg::AddCameraColumns(const std::vector<int>&) {}

void CQNCMUDlg::OnCameraAdded(int) {}

void CQNCMUDlg::BrowseFileName(QString& path)
{
    QFileDialog dialog(this, Tr(Ids::kAppTitle));
    dialog.setObjectName(QStringLiteral("browseFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFileFilter(Tr(Ids::kFilterAllFiles)));
    // When the dialog is cancelled, path is left as it was.
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
        path = dialog.selectedFiles().constFirst();
}

int CQNCMUDlg::CheckImportedRow(const std::vector<std::string>&)
{
    return 0;
}

void CQNCMUDlg::ReportImportError(int)
{
    // Every code passed here gets the same unreadable-file message, whatever its value.
    ShowErrorMessage(Ids::kCameraFileUnreadable, DisplayCode::kCameraFileUnreadable);
}

void CQNCMUDlg::OnCameraImported(int, const std::vector<std::string>&) {}

void CQNCMUDlg::PrepareCamera(int) {}

void CQNCMUDlg::StartRun()
{
    // When the worker does not start the run, RunNotStarted is called.
    if (!m_worker.StartRun(*this))
        RunNotStarted();
}
