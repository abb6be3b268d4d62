// The camera list of the main window: Add, Delete, select-all, the counter,
// the enabling rules that follow the list, and the import of a camera
// specification file.
#include "gui/ui/MainDlg.h"

#include "core/list/CameraFile.h"
#include "core/list/CameraInput.h"
#include "core/res/StringIds.h"
#include "gui/common/BusyFlag.h"
#include "gui/common/DisabledWindowGuard.h"
#include "gui/common/UiStrings.h"
#include "gui/ui/FileFilter.h"
#include "gui/ui/SpListCtrl.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

// Program-wide guards of the Add and import commands.
bool g_bAdding = false;
bool g_bImporting = false;

}  // namespace

bool CQNCMainDlg::IsValidPort(int port)
{
    return ::IsValidPort(port);
}

void CQNCMainDlg::WriteCounter()
{
    m_pCounter->setText(QStringLiteral("%1 / %2").arg(m_nCameraCount).arg(kMaxCameras));
}

void CQNCMainDlg::EnableOperationButtons(bool enabled)
{
    m_pUnmountButton->setEnabled(enabled);
    m_pMountButton->setEnabled(enabled);
    m_pAcquireButton->setEnabled(enabled);
}

void CQNCMainDlg::ApplyDeleteRule()
{
    // While a run is in progress the run start has disabled Delete and
    // nothing here enables it again.
    if (m_bBusy.load())
        return;
    m_pDeleteButton->setEnabled(!m_listCamera->GetSelectedRows().empty());
}

void CQNCMainDlg::OnCameraListItemChanged()
{
    ApplyDeleteRule();
}

void CQNCMainDlg::OnSelectAll()
{
    if (focusWidget() == m_listCamera)
        m_listCamera->SelectAllRows();
    ApplyDeleteRule();
}

void CQNCMainDlg::OnAddCamera()
{
    CBusyGuard guard(g_bAdding);
    if (!guard.Entered())
        return;
    if (!UpdateData(true))
        return;
    // A full list is reported before any field is looked at.
    if (m_listCamera->GetItemCount() >= kMaxCameras) {
        ShowErrorMessage(Ids::kTooManyCameras, DisplayCode::kTooManyCameras);
        return;
    }
    if (ValidateInput() == 0)
        AddInputRow(m_listCamera->GetItemCount());
}

int CQNCMainDlg::ValidateInput()
{
    const std::optional<InputError> error = ::ValidateInput(ToBytes(m_strInputHost), ToBytes(m_strInputPort),
                                                            ToBytes(m_strInputAccount), ToBytes(m_strInputPassword));
    if (!error)
        return 0;
    ShowErrorMessage(error->messageId, error->displayCode);
    switch (error->field) {
    case InputField::Host:
        m_pHostEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Port:
        m_pPortEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Account:
        m_pAccountEdit->setFocus(Qt::OtherFocusReason);
        break;
    case InputField::Password:
        m_pPasswordEdit->setFocus(Qt::OtherFocusReason);
        break;
    }
    return 1;
}

void CQNCMainDlg::AddInputRow(int row)
{
    const int added = m_listCamera->AppendRow(m_strInputHost, m_strInputPort, m_strInputAccount);
    Q_ASSERT(added == row);
    OnCameraAdded(added);
    m_listCamera->SetRowPassword(added, m_strInputPassword);
    m_nCameraCount = m_listCamera->GetItemCount();
    WriteCounter();
    m_listCamera->EnsureRowVisible(added);
    EnableOperationButtons(true);
}

void CQNCMainDlg::OnDeleteCamera()
{
    // Rows are taken from the top one at a time, so the rows left keep their
    // order whatever the shape of the selection.
    for (std::vector<int> selected = m_listCamera->GetSelectedRows(); !selected.empty();
         selected = m_listCamera->GetSelectedRows())
        m_listCamera->DeleteItemWithData(selected.front());
    m_nCameraCount = m_listCamera->GetItemCount();
    WriteCounter();
    if (m_nCameraCount == 0)
        EnableOperationButtons(false);
    m_pDeleteButton->setEnabled(false);
    m_listCamera->setFocus(Qt::OtherFocusReason);
}

void CQNCMainDlg::OnAddFromFile()
{
    CBusyGuard guard(g_bImporting);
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
        const CDisabledWindowGuard logDisabled(m_pLogDlg);
        chosen = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    }
    if (!chosen)
        return;
    ReportImportResult(ImportCameraFile(dialog.selectedFiles().constFirst()));
}

int CQNCMainDlg::ImportCameraFile(const QString& path)
{
    std::string bytes;
    const CameraFileOpen opened = OpenCameraFile(ToBytes(path), bytes);
    if (opened != CameraFileOpen::Ok) {
        const ErrorMessage message = MessageForOpenError(opened);
        ShowErrorMessage(message.messageId, message.displayCode);
        return kImportReported;
    }
    const int freePlaces = kMaxCameras - m_listCamera->GetItemCount();
    const CameraFileImport result = ::ImportCameraFile(
        bytes, freePlaces, [this](const std::vector<std::string>& fields) { return CheckImportedRow(fields); });
    if (result.code != ImportCode::kOk)
        return result.code;

    int lastRow = -1;
    for (const std::vector<std::string>& fields : result.fields) {
        AddImportedRow(fields);
        lastRow = m_listCamera->GetItemCount() - 1;
    }
    m_nCameraCount = m_listCamera->GetItemCount();
    WriteCounter();
    if (lastRow >= 0)
        m_listCamera->EnsureRowVisible(lastRow);
    if (m_nCameraCount > 0)
        EnableOperationButtons(true);
    return ImportCode::kOk;
}

void CQNCMainDlg::AddImportedRow(const std::vector<std::string>& fields)
{
    const CameraRow row = RowFromImportedFields(fields);
    // The file's bytes are kept as they are: a password in Latin-1 reaches
    // the camera in Latin-1, as the command-line tool sends it.
    const int index = m_listCamera->AppendRowBytes(row.host, row.portText, row.account);
    m_listCamera->SetRowPasswordBytes(index, row.password);
    OnCameraImported(index, fields);
}

void CQNCMainDlg::ReportImportResult(int code)
{
    switch (code) {
    case ImportCode::kOk:
    case kImportReported:
        return;
    case ImportCode::kNoMarker:
    case ImportCode::kTooManyLines:
    case ImportCode::kBadHost:
    case ImportCode::kBadAccount:
    case ImportCode::kBadPassword:
    case ImportCode::kBadPort: {
        const ErrorMessage message = MessageForImportCode(code);
        ShowErrorMessage(message.messageId, message.displayCode);
        return;
    }
    default:
        // Code 3 and a tool's own codes.
        ReportImportError(code);
        return;
    }
}
