#pragma once

#include "core/log/OperationLog.h"

#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>
#include <string>
#include <vector>

class LogListView;
class QAction;
class QFrame;
class QLabel;
class QMenu;
class QPushButton;
class StringTable;

// The main window, as the log window sees it. Called on the window thread.
class LogWindowOwner
{
public:
    virtual ~LogWindowOwner() = default;
    // False while log text waits to be written to the log file.
    virtual bool IsLogSaved() const = 0;
    virtual void SetLogSaved(bool saved) = 0;
    // The Save command: lets the user pick a file and writes the pending text.
    virtual void SaveLogAs() = 0;
    // The log window is going away; the owner forgets its pointer to it.
    virtual void OnLogWindowDestroyed() = 0;
    // Disabled while the log window asks its question before closing.
    virtual void SetMainWindowEnabled(bool enabled) = 0;
    // The Stop command: the run in progress starts no further camera (see
    // RunStop in core/run/RunStop.h).
    virtual void StopRun() = 0;
    // The Stop Now command, after Stop: the cameras in progress are given up
    // as well (RunStop's GiveUp).
    virtual void GiveUpRun() = 0;
    // The log list's Run Again on Failed Cameras: the last run's operation
    // over the cameras of FailedCameraIndexes(), as a new run.
    virtual void RunAgainOnFailedCameras() = 0;
};

// The log window: the log list of the current or last run, the "k / n"
// counter and the commands Stop, Save and Close. Stop asks the run to end
// after the cameras in progress and becomes Stop Now, which gives them up;
// a notice above the list says which of the two is under way. The list's
// menu runs the last run again on the cameras that got an error entry.
//
// A modeless top-level window without parent that deletes itself when it is
// closed; the owner learns of that through OnLogWindowDestroyed(). Deleting
// it directly is allowed too (the owner does so before it goes away itself).
//
// The window belongs to the window thread. The run's worker reaches it
// through Log(): the builders append to the pending text directly and change
// the list and the counter through LogView, which this window applies on the
// window thread while the worker waits. The run-state calls below may also
// be made from the worker (the end of a run is handled there); they too are
// carried out on the window thread before they return.
class LogWindow : public QDialog, public LogView
{
    Q_OBJECT

public:
    // instanceSuffix follows string 103 in the caption (" (2)" for the
    // second copy, empty for the first). strings: the table of the builders'
    // texts; the interface language's table when null, as the program always
    // leaves it (a test seam: tests pass a table of their own).
    explicit LogWindow(LogWindowOwner& owner, const QString& instanceSuffix = QString(),
                       const StringTable* strings = nullptr);
    ~LogWindow() override;

    // The log of the run: builders and pending text.
    OperationLog& Log() { return m_log; }
    const OperationLog& Log() const { return m_log; }
    LogListView& List() { return *m_list; }

    // A run starts: Save and Stop enabled, Stop reads Stop, Close disabled;
    // the window cannot be closed (Esc, Close, the window's close button)
    // until FinishRunState.
    void PrepareForRun();
    // The run has ended: Save enabled (visible only when ShowSaveButton said
    // so), Stop disabled and reading Stop, the notice empty, Close enabled
    // and focused.
    void FinishRunState();
    // Shown and enabled after a failed automatic write of the log file;
    // hidden and disabled once a Save command has written it.
    void ShowSaveButton(bool shown);
    // At every later run: un-minimise, show on top and activate.
    void RestoreAndRaise();
    bool IsRunInProgress() const { return m_runInProgress; }

    // The positions in the run's list of cameras (0 for its first) of the
    // cameras that got an error entry in the current or last run, in list
    // order: a run logs one entry per camera it works on, in list order.
    // Window thread.
    const std::vector<int>& FailedCameraIndexes() const { return m_failedCameras; }

    // LogView; any thread.
    void ResetForRun() override;
    void AddRow(const LogRow& row) override;
    void SetCounter(const std::string& text) override;

    // The geometry the window and its controls opened with, in client
    // coordinates; every later layout is computed from these.
    QSize OpeningSize() const { return m_initialWindow.size(); }
    // The smallest client size: every control still whole and apart, the
    // list with its header and a few rows (it scrolls the rest). Where the
    // screen has no room for the opening size beside the main window, the
    // window opens smaller, down to this.
    QSize SmallestSize() const;

    // Enter does nothing; closing goes through reject().
    void accept() override;
    // The Close command (Close button, Esc, the window's close button).
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void OnStop();
    void OnSave();
    void OnListMenu(const QPoint& position);
    void CreateControls();
    void SetUpColumns();
    void RecordOpeningLayout();
    void ApplyLayout();
    void EnsureSelectionVisible();
    // What a screen reader reads for a row: information or error, the
    // camera, the message and its code.
    QString AccessibleRowText(const LogRow& row) const;
    void DestroyWindow();

    LogWindowOwner& m_owner;
    const StringTable& m_strings;
    OperationLog m_log;

    LogListView* m_list = nullptr;
    QLabel* m_counter = nullptr;
    QLabel* m_stopNotice = nullptr;
    QPushButton* m_saveButton = nullptr;
    QFrame* m_separator = nullptr;
    QPushButton* m_stopButton = nullptr;
    QPushButton* m_closeButton = nullptr;
    QPushButton* m_okButton = nullptr;
    QMenu* m_listMenu = nullptr;
    QAction* m_runAgainAction = nullptr;

    bool m_layoutReady = false;
    bool m_runInProgress = false;
    bool m_stopAsked = false;    // Stop was pressed in this run; the button reads Stop Now
    int m_cameraRowsLogged = 0;  // entries of cameras in this run
    std::vector<int> m_failedCameras;
    bool m_closing = false;
    bool m_ownerNotified = false;
    bool m_lastSizeMaximized = false;
    QRect m_initialWindow;
    QRect m_initialList;
    QRect m_initialCounter;
    QRect m_initialNotice;
    QRect m_initialSave;
    QRect m_initialSeparator;
    QRect m_initialStop;
    QRect m_initialClose;
};
