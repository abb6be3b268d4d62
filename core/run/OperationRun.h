#pragma once

#include "camera/CameraEntry.h"
#include "camera/CameraServer.h"

#include <string>
#include <thread>

class COperationLog;

// What a run needs of the window (or tool) that started it. The run reads the
// entries, the count and the operation, written before the run starts and
// unchanged until FinishRun, and logs through GetLog().
class IRunHost
{
public:
    virtual ~IRunHost() = default;
    virtual const CameraEntry* GetEntries() const = 0;
    virtual int GetCameraCount() const = 0;
    virtual int GetRunOperation() const = 0;
    virtual COperationLog& GetLog() = 0;
    // The run's last act, on the worker thread.
    virtual void FinishRun() = 0;
};

// The run over all cameras: 001, one entry per camera in list order, then
// 002, or 003 after a stop, then host.FinishRun(). Runs on the calling thread.
void RunOperation(IRunHost& host);

// One camera's settings text. 0, or the code of the first failing step
// (-1 when no connection could be set up).
int QueryCameraSettings(const CameraEntry& entry, std::string& settingsText);

// Turns one camera's outcome into its log entry; camera may be null (model
// not supported).
void LogCameraOutcome(COperationLog& log, const CameraEntry& entry, ICameraServerMU* camera);

// Starts RunOperation on a worker thread and returns at once. The worker is
// joined when the object is destroyed, so a host that outlives its runner is
// never called after it is gone.
class CRunWorker
{
public:
    CRunWorker() = default;
    ~CRunWorker();
    CRunWorker(const CRunWorker&) = delete;
    CRunWorker& operator=(const CRunWorker&) = delete;

    void StartRun(IRunHost& host);
    void Join();

private:
    std::thread m_thread;
};
