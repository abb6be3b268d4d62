#include "core/run/OperationRun.h"

#include "core/camera/CameraFactory.h"
#include "core/camera/HttpClient.h"
#include "core/camera/QNadmin.h"
#include "core/log/OperationLog.h"
#include "core/log/LogCodes.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <memory>

int QueryCameraSettings(const CameraEntry& entry, std::string& settingsText)
{
    CQNadmin admin;
    int result = admin.Connect(entry);
    if (result != 0) {
        admin.Disconnect();
        return -1;
    }
    result = admin.Query("*");
    if (result == 0) {
        auto buffer = std::make_unique<char[]>(CQNadmin::kReplyBufferSize);
        uint32_t length = CQNadmin::kReplyBufferSize;
        result = admin.GetReply(buffer.get(), length);
        if (result == 0)
            settingsText.assign(buffer.get(), std::min(length, CQNadmin::kReplyBufferSize));
    }
    admin.Disconnect();
    return result;
}

void LogCameraOutcome(COperationLog& log, const CameraEntry& entry, ICameraServerMU* camera)
{
    const std::string& host = entry.m_strHost;
    if (!camera) {
        log.AddErrorEntry(LogCode::kNotSupported, host);
        return;
    }
    camera->m_pEntry = &entry;
    if (camera->Execute() != ExecuteCode::kAnswered) {
        // Every failed card request reads as a connection failure, a refused
        // password included: only the settings query tells 302 apart.
        camera->m_nErrorCode = LogCode::kConnectFailed;
        log.AddErrorEntry(camera->GetErrorCode(), host);
        return;
    }
    const int operation = camera->m_nOperation;
    if (operation == Operation::kAcquireInformation) {
        log.AddCardInfoEntry(host, camera->GetResult(), camera->GetCardCapacity(), camera->GetCardUsed(),
                             camera->GetRecordingModes());
    } else if (const int result = camera->GetResult(); result != 0) {
        log.AddCardFailureEntry(result, host, operation);
    } else {
        log.AddCardSuccessEntry(host, operation);
    }
}

void RunOperation(IRunHost& host)
{
    COperationLog& log = host.GetLog();
    log.ResetForRun();
    log.AddRunEntry(LogCode::kStarted, "");

    const CameraEntry* entries = host.GetEntries();
    // The list never holds more than kMaxCameras; a larger count would read
    // past the host's entries.
    const int count = entries ? std::clamp(host.GetCameraCount(), 0, kMaxCameras) : 0;
    const int operation = host.GetRunOperation();

    auto factory = std::make_unique<CCameraFactory>();
    for (int i = 0; i < count; ++i) {
        // Looked at before each camera only: the camera in progress is
        // always finished and logged.
        if (log.StopRequested())
            break;
        log.SetCounter(i + 1, count);

        const CameraEntry& entry = entries[i];
        std::string settings;
        if (const int result = QueryCameraSettings(entry, settings); result != 0) {
            log.AddErrorEntry(result == HttpCode::kStatus401 ? LogCode::kAuthFailed : LogCode::kConnectFailed,
                              entry.m_strHost);
            continue;
        }
        std::unique_ptr<ICameraServerMU> camera = factory->CreateCamera(settings);
        if (camera)
            camera->m_nOperation = operation;
        LogCameraOutcome(log, entry, camera.get());
    }
    factory.reset();

    // Read again: a stop during the last camera still ends the run as
    // canceled.
    log.AddRunEntry(log.StopRequested() ? LogCode::kCanceled : LogCode::kCompleted, "");
    host.FinishRun();
}

CRunWorker::~CRunWorker()
{
    Join();
}

bool CRunWorker::StartRun(IRunHost& host)
{
    ReapFinished();
    auto done = std::make_shared<std::atomic<bool>>(false);
    std::lock_guard lock(m_mutex);
    try {
        // Room first, so that a started thread is always kept.
        m_workers.reserve(m_workers.size() + 1);
        std::thread thread([&host, done] {
            RunOperation(host);
            done->store(true);
        });
        m_workers.push_back(Worker{std::move(thread), std::move(done)});
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void CRunWorker::Join()
{
    std::vector<Worker> workers;
    {
        std::lock_guard lock(m_mutex);
        workers.swap(m_workers);
    }
    for (Worker& worker : workers) {
        if (worker.thread.joinable())
            worker.thread.join();
    }
}

void CRunWorker::ReapFinished()
{
    std::vector<Worker> finished;
    {
        std::lock_guard lock(m_mutex);
        auto firstFinished = std::stable_partition(m_workers.begin(), m_workers.end(),
                                                   [](const Worker& worker) { return !worker.done->load(); });
        std::move(firstFinished, m_workers.end(), std::back_inserter(finished));
        m_workers.erase(firstFinished, m_workers.end());
    }
    // These threads have passed their last call of the host; joining them
    // waits only for their exit.
    for (Worker& worker : finished)
        worker.thread.join();
}
