// The camera list of the main window: Add, Delete, select-all, the counter,
// the enabling rules that follow the list, and the import of a camera
// specification file.
#include "gui/main/MainWindow.h"

#include "core/list/CameraFile.h"
#include "core/list/CameraInput.h"
#include "core/res/StringIds.h"
#include "gui/common/BusyFlag.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/UiStrings.h"
#include "gui/common/WindowThread.h"
#include "gui/main/CameraListView.h"
#include "gui/main/FileFilter.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Program-wide guards of the Add and import commands.
bool g_adding = false;
bool g_importing = false;

}  // namespace

void MainWindow::WriteCounter()
{
    m_counter->setText(QStringLiteral("%1 / %2").arg(m_cameraCount).arg(kMaxCameras));
}

void MainWindow::EnableOperationButtons(bool enabled)
{
    m_unmountButton->setEnabled(enabled);
    m_mountButton->setEnabled(enabled);
    m_acquireButton->setEnabled(enabled);
}

void MainWindow::ApplyDeleteRule()
{
    // While a run is in progress the run start has disabled Delete and
    // nothing here enables it again.
    if (m_busy.load())
        return;
    m_deleteButton->setEnabled(!m_cameraList->GetSelectedRows().empty());
}

void MainWindow::OnCameraListItemChanged()
{
    ApplyDeleteRule();
}

void MainWindow::OnSelectAll()
{
    if (focusWidget() == m_cameraList)
        m_cameraList->SelectAllRows();
    ApplyDeleteRule();
}

void MainWindow::OnAddCamera()
{
    BusyGuard guard(g_adding);
    if (!guard.Entered())
        return;
    if (!UpdateData(true))
        return;
    // A full list is reported before any field is looked at.
    if (m_cameraList->GetItemCount() >= kMaxCameras) {
        ShowErrorMessage(Ids::kTooManyCameras, DisplayCode::TooManyCameras);
        return;
    }
    if (ValidateInput() == 0)
        AddInputRow(m_cameraList->GetItemCount());
}

int MainWindow::ValidateInput()
{
    const std::optional<InputError> error =
        ::ValidateInput(ToBytes(m_inputHost), ToBytes(m_inputPort), ToBytes(m_inputAccount), ToBytes(m_inputPassword));
    if (!error)
        return 0;
    ShowErrorMessage(error->messageId, error->displayCode);
    switch (error->field) {
    case InputField::Host:
        m_hostEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Port:
        m_portEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Account:
        m_accountEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Password:
        m_passwordEdit->setFocus(Qt::OtherFocusReason);
        break;
    }
    return 1;
}

void MainWindow::AddInputRow(int row)
{
    const int added = m_cameraList->AppendRow(m_inputHost, m_inputPort, m_inputAccount);
    Q_ASSERT(added == row);
    m_cameraList->SetRowPassword(added, m_inputPassword);
    m_cameraCount = m_cameraList->GetItemCount();
    WriteCounter();
    m_cameraList->EnsureRowVisible(added);
    EnableOperationButtons(true);
}

void MainWindow::OnDeleteCamera()
{
    // Rows are taken from the top one at a time, so the rows left keep their
    // order whatever the shape of the selection.
    for (std::vector<int> selected = m_cameraList->GetSelectedRows(); !selected.empty();
         selected = m_cameraList->GetSelectedRows())
        m_cameraList->DeleteItemWithData(selected.front());
    m_cameraCount = m_cameraList->GetItemCount();
    WriteCounter();
    if (m_cameraCount == 0)
        EnableOperationButtons(false);
    m_deleteButton->setEnabled(false);
    m_cameraList->setFocus(Qt::OtherFocusReason);
}

void MainWindow::OnAddFromFile()
{
    BusyGuard guard(g_importing);
    if (!guard.Entered())
        return;
    QFileDialog dialog(this, Tr(Ids::kAppTitle));
    dialog.setObjectName(QStringLiteral("openCameraFileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Any typed name comes back, so that the import's own open reports a
    // missing file with its message and display code.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(ToQtFileFilter(Tr(Ids::kFilterCsvFiles)));
    bool chosen = false;
    {
        const DisabledWindowGuard logDisabled(m_logWindow);
        chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    }
    if (!chosen)
        return;
    QString where;
    if (const std::optional<ImportCode> result = ImportCameraFile(dialog.selectedFiles().constFirst(), where))
        ReportImportResult(*result, where);
}

std::optional<ImportCode> MainWindow::ImportCameraFile(const QString& path)
{
    QString where;
    return ImportCameraFile(path, where);
}

std::optional<ImportCode> MainWindow::ImportCameraFile(const QString& path, QString& where)
{
    Q_ASSERT(IsWindowThread());
    std::string bytes;
    const CameraFileOpen opened = OpenCameraFile(ToBytes(path), bytes);
    if (opened != CameraFileOpen::Ok) {
        const ErrorMessage message = MessageForOpenError(opened);
        ShowErrorMessage(message.messageId, message.displayCode);
        return std::nullopt;
    }
    const int freePlaces = kMaxCameras - m_cameraList->GetItemCount();
    const CameraFileImport result = ::ImportCameraFile(bytes, freePlaces);
    if (result.code != ImportCode::Ok) {
        where.clear();
        if (result.line > 0) {
            where = Tr("where.line").arg(result.line);
            if (const std::string finding = FindingText(result.finding, UiStrings()); !finding.empty())
                where += QLatin1Char(' ') + FromBytes(finding);
        }
        return result.code;
    }

    int lastRow = -1;
    for (const std::vector<std::string>& fields : result.fields) {
        AddImportedRow(fields);
        lastRow = m_cameraList->GetItemCount() - 1;
    }
    m_cameraCount = m_cameraList->GetItemCount();
    WriteCounter();
    if (lastRow >= 0)
        m_cameraList->EnsureRowVisible(lastRow);
    if (m_cameraCount > 0)
        EnableOperationButtons(true);
    return ImportCode::Ok;
}

void MainWindow::AddImportedRow(const std::vector<std::string>& fields)
{
    const CameraRow row = RowFromImportedFields(fields);
    // The file's bytes are kept as they are: a password in Latin-1 reaches
    // the camera in Latin-1, as the command-line tool sends it.
    const int index = m_cameraList->AppendRowBytes(row.host, row.portText, row.account);
    m_cameraList->SetRowPasswordBytes(index, row.password);
}

void MainWindow::ReportImportResult(ImportCode code, const QString& where)
{
    if (code == ImportCode::Ok)
        return;
    const ErrorMessage message = MessageForImportCode(code);
    ShowErrorMessage(message.messageId, message.displayCode, where);
}
