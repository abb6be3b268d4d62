#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/list/CameraFile.h"
#include "core/log/OperationLog.h"
#include "core/run/OperationRun.h"
#include "gui/log/LogWindow.h"
#include "gui/main/CamerasAtOnce.h"

#include <QDialog>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CameraListView;
class DialogUnits;
class KeepAwake;
class QAction;
class QActionGroup;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;

// The main window: the camera list with its input fields, the import of a
// camera file, the three card operations and Exit. It prepares and guards a
// run, starts it on a worker, opens the log window and gives the commands
// back when the run has ended. The window's menu holds Close, the cameras a
// run works on at once and the About box (also on F1), all greyed while a
// run is in progress.
//
// Threads: everything runs on the window thread except the RunHost calls,
// which the run's worker makes. FinishRun hands every change of a window to
// the window thread and waits for it, so the worker never touches a widget.
class MainWindow : public QDialog, public RunHost, public LogWindowOwner
{
    Q_OBJECT

public:
    // The system-menu command of the About item.
    static constexpr int kCommandAbout = 16;
    static constexpr int kKeepAwakePeriodMs = 30000;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    // The log window's first frame: beside, below or above this window, on
    // the screen, moving this window or making the log window smaller where
    // the screen has no room for both as they are (see ArrangeLogWindow).
    void PlaceLogWindow(LogWindow& logWindow);
    // Once the window manager has framed the new log window: placed again
    // with its real frame, which the first placement could only estimate.
    void PlaceFramedLogWindow();

    // The run command behind the three operation buttons: the operation
    // over every camera of the list.
    void BeginRun();

    // RunHost: the worker reads these while a run is in progress.
    std::span<const CameraEntry> GetEntries() const override
    {
        return std::span(m_entries).first(static_cast<std::size_t>(m_runCameraCount));
    }
    Operation GetRunOperation() const override { return m_runOperation; }
    OperationLog& GetLog() override;
    // The run's last act; worker thread.
    void FinishRun() override;

    // The automatic write at the end of a run; worker thread (or any thread
    // other than the window thread, which it waits for on failure).
    void SaveLogFile();

    // LogWindowOwner; window thread.
    bool IsLogSaved() const override { return m_logSaved.load(); }
    void SetLogSaved(bool saved) override { m_logSaved.store(saved); }
    void SaveLogAs() override;
    void OnLogWindowDestroyed() override;
    void SetMainWindowEnabled(bool enabled) override;
    // The Stop command, and the end of a run the window waits for: the run
    // in progress starts no further camera.
    void StopRun() override;
    // The Stop Now command: the cameras in progress are given up too.
    void GiveUpRun() override;
    // The last run's operation over those of its cameras that got an error
    // entry (the log window's FailedCameraIndexes), in list order, as a new
    // run; the camera list stays as it is.
    void RunAgainOnFailedCameras() override;

    // A message of the string table followed by its display code,
    // "%s (%03d)", in a warning box owned by this window; where, when given,
    // is the box's second paragraph.
    void ShowErrorMessage(int messageId, DisplayCode displayCode, const QString& where = QString());

    // The import of the Import command without its file dialog: opens, reads
    // and checks the file and appends its rows. Returns the import's result
    // (ImportCode::Ok when the rows were added), which the Import command
    // reports in a message box, or nothing when the file could not be opened,
    // which has been reported already.
    [[nodiscard]] std::optional<ImportCode> ImportCameraFile(const QString& path);
    // The same, also telling where a refused file went wrong: its line and
    // what that line holds, empty when the file as a whole is refused.
    [[nodiscard]] std::optional<ImportCode> ImportCameraFile(const QString& path, QString& where);

    bool IsBusy() const { return m_busy.load(); }
    LogWindow* CurrentLogWindow() const { return m_logWindow; }
    QAction* AboutAction() const { return m_aboutAction; }
    // The cameras a run works on at once (see CamerasAtOnce.h); the menu's
    // choice, read from the user's settings at the first show.
    int CamerasAtOnce() const { return m_camerasAtOnce; }
    QString LogPath() const;
    // The start-up folder's log file is the default; the Save command points
    // it elsewhere, and so may tests before the first run.
    void SetLogPath(const QString& path);
    bool IsKeepAwakeTimerRunning() const { return m_timerId != 0; }

    // Runs the one-time initialisation (caption, log path, columns, start
    // texts, the About item) if the window has not been shown yet; showing
    // the window does it too.
    void EnsureInitialised();

    // Enter does nothing; closing goes through reject() (OnCancel).
    void accept() override;
    void reject() override;

    // Test seams, never used by the program.
    //
    // The keep-awake service poked during a run, in place of the system's,
    // and how often it is poked.
    void SetKeepAwakeForTesting(std::unique_ptr<KeepAwake> keepAwake);
    void SetKeepAwakePeriodForTesting(int milliseconds) { m_keepAwakePeriodMs = milliseconds; }
    // Stands in for the start of the run's worker thread, so that a test can
    // have it fail as it does when no thread can be started. Empty restores
    // the real start.
    using WorkerStart = std::function<bool(RunHost& host)>;
    void SetWorkerStartForTesting(WorkerStart start) { m_workerStartForTesting = std::move(start); }

private:
    void CreateControls();
    void PlaceControls();
    void FitTexts(const DialogUnits& du);

    // Greys or enables Close and the About item of the window's menu.
    void EnableSystemMenu(bool enabled);

    // Reads the input fields into the members (save) or writes the members
    // into the fields; true on success.
    [[nodiscard]] bool UpdateData(bool saveAndValidate);

    void InitCameraList();
    [[nodiscard]] int ValidateInput();
    void AddInputRow(int row);
    void AddImportedRow(const std::vector<std::string>& fields);
    void WriteCounter();
    void ApplyDeleteRule();
    void EnableOperationButtons(bool enabled);
    void ReportImportResult(ImportCode code, const QString& where);

    void OnAcquireInformation();
    void OnUnmount();
    void OnMount();
    void OnBrowse();
    void OnAddCamera();
    void OnAddFromFile();
    void OnDeleteCamera();
    void OnSelectAll();
    void OnCameraListItemChanged();
    void OnAbout();
    void OnCamerasAtOnce(QAction* choice);

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    void CreateLogWindow();
    // BeginRun's question when the last run's log text is not written yet;
    // true when the run may start.
    [[nodiscard]] bool MayStartOverUnsavedLog();
    // The run over the first m_runCameraCount entries of m_entries, with
    // m_busy already set.
    void StartRunOverEntries();
    // For a run whose worker could not be started: gives the commands back
    // as the end of a run would, without writing anything.
    void RunNotStarted();
    // Steps of FinishRun that change windows; window thread.
    void FinishRunOnWindowThread();
    // path: the log file that could not be written; reason: why, in the
    // system's words.
    void ReportAutoSaveFailure(const std::string& path, const std::string& reason);
    // Lets a run in progress end (asking it to stop) while serving the
    // window thread's events; for the destructor.
    void WaitForRunToEnd();

    // Yes/No question with No as default and the warning icon; true on Yes.
    [[nodiscard]] bool AskQuestion(int messageId, QWidget* owner);

    // Fields bound to the input controls (data exchange).
    QString m_inputHost;
    QString m_inputPort;
    QString m_inputAccount;
    QString m_inputPassword;
    QString m_backupFile;
    CameraListView* m_cameraList = nullptr;
    std::atomic<bool> m_logSaved{false};
    std::array<CameraEntry, kMaxCameras> m_entries;
    LogWindow* m_logWindow = nullptr;
    std::atomic<bool> m_busy{false};
    int m_cameraCount = 0;  // rows of the camera list
    // The cameras of the current or last run: the first m_runCameraCount of
    // m_entries, kept until the next run begins.
    int m_runCameraCount = 0;
    std::string m_startDir;
    Operation m_runOperation = Operation::AcquireInformation;
    int m_camerasAtOnce = kDefaultCamerasAtOnce;
    std::string m_logPath;
    int m_timerId = 0;

    mutable std::mutex m_logPathMutex;  // m_logPath: Save command vs. automatic write
    std::unique_ptr<KeepAwake> m_keepAwake;
    int m_keepAwakePeriodMs = kKeepAwakePeriodMs;
    bool m_initialised = false;
    // Set from BeginRun until FinishRun has made its last call to the window
    // thread, so the window is never torn down under a waiting worker.
    std::atomic<bool> m_runThreadActive{false};
    WorkerStart m_workerStartForTesting;
    // The log window has been placed with its real frame.
    bool m_logWindowFramed = false;

    QGroupBox* m_cameraGroup = nullptr;
    QLineEdit* m_hostEdit = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLineEdit* m_accountEdit = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QPushButton* m_addButton = nullptr;
    QPushButton* m_importButton = nullptr;
    QPushButton* m_deleteButton = nullptr;
    QPushButton* m_unmountButton = nullptr;
    QPushButton* m_mountButton = nullptr;
    QPushButton* m_acquireButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QLineEdit* m_backupEdit = nullptr;
    QPushButton* m_browseButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QLabel* m_accountLabel = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLabel* m_backupLabel = nullptr;
    QLabel* m_hostLabel = nullptr;
    QFrame* m_divider = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_portLabel = nullptr;
    QMenu* m_systemMenu = nullptr;
    QAction* m_closeAction = nullptr;
    QAction* m_aboutAction = nullptr;
    QMenu* m_camerasAtOnceMenu = nullptr;
    QActionGroup* m_camerasAtOnceGroup = nullptr;

    // Declared last so that it is destroyed first, after the window has
    // waited for a run in progress to end.
    RunWorker m_worker;
};
