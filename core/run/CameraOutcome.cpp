#include "core/run/CameraOutcome.h"

#include "core/camera/CameraFactory.h"
#include "core/camera/HttpClient.h"
#include "core/camera/SettingsQuery.h"
#include "core/log/LogCodes.h"
#include "core/log/OperationLog.h"

#include <memory>

CameraOutcome ExecuteCamera(const CameraEntry& entry, ICameraServerMU* camera)
{
    CameraOutcome outcome;
    if (!camera) {
        outcome.code = LogCode::kNotSupported;
        return outcome;
    }
    camera->m_entry = &entry;
    if (camera->Execute() != ExecuteCode::kAnswered) {
        // Every failed card request reads as a connection failure, a refused
        // password included: only the settings query tells 302 apart.
        camera->m_errorCode = LogCode::kConnectFailed;
        outcome.code = camera->GetErrorCode();
        return outcome;
    }
    outcome.operation = camera->m_operation;
    outcome.code = camera->GetResult();
    if (outcome.operation == Operation::kAcquireInformation) {
        outcome.kind = CameraOutcome::Kind::CardInfo;
        outcome.capacity = camera->GetCardCapacity();
        outcome.used = camera->GetCardUsed();
        outcome.modes = camera->GetRecordingModes();
    } else {
        outcome.kind = outcome.code != 0 ? CameraOutcome::Kind::CardFailure : CameraOutcome::Kind::CardSuccess;
    }
    return outcome;
}

CameraOutcome WorkOnCamera(const CameraEntry& entry, int operation, ICameraFactory& factory)
{
    std::string settings;
    if (const int result = QueryCameraSettings(entry, settings); result != 0) {
        CameraOutcome outcome;
        outcome.code = result == HttpCode::kStatus401 ? LogCode::kAuthFailed : LogCode::kConnectFailed;
        return outcome;
    }
    std::unique_ptr<ICameraServerMU> camera = factory.CreateCamera(settings);
    if (camera)
        camera->m_operation = operation;
    return ExecuteCamera(entry, camera.get());
}

void AddOutcomeEntry(OperationLog& log, const std::string& host, const CameraOutcome& outcome)
{
    switch (outcome.kind) {
    case CameraOutcome::Kind::Error:
        log.AddErrorEntry(outcome.code, host);
        break;
    case CameraOutcome::Kind::CardInfo:
        log.AddCardInfoEntry(host, outcome.code, outcome.capacity, outcome.used, outcome.modes);
        break;
    case CameraOutcome::Kind::CardFailure:
        log.AddCardFailureEntry(outcome.code, host, outcome.operation);
        break;
    case CameraOutcome::Kind::CardSuccess:
        log.AddCardSuccessEntry(host, outcome.operation);
        break;
    }
}
