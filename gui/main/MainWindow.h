#pragma once

#include "core/run/OperationRun.h"
#include "gui/main/MainDlg.h"

class QAction;

// The memory-card tool's main window: fills the generic window's hooks for
// the three card operations, starts the run on a worker and offers the About
// box (in the window's menu and on F1, greyed while a run is in progress).
class MainWindow : public CQNCMainDlg
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    [[nodiscard]] int CanStartRun() override;
    int GetCameraColumnCount() override;
    void AddCameraColumns(const std::vector<int>& widths) override;
    void OnCameraAdded(int row) override;
    void BrowseFileName(QString& path) override;
    [[nodiscard]] int CheckImportedRow(const std::vector<std::string>& fields) override;
    void ReportImportError(int code) override;
    void OnCameraImported(int row, const std::vector<std::string>& fields) override;
    void PrepareCamera(int row) override;
    void StartRun() override;
    void StopRun() override;

    QAction* AboutAction() const { return m_aboutAction; }

protected:
    void OnInitDialog() override;

private:
    void OnAbout();

    QAction* m_aboutAction = nullptr;
    // Declared last so that it is destroyed first, after the window has
    // waited for a run in progress to end.
    RunWorker m_worker;
};
