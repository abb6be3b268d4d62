#include "core/run/CameraOutcome.h"

#include "core/camera/Camera.h"
#include "core/camera/HttpClient.h"
#include "core/camera/Operations.h"
#include "core/camera/SettingsQuery.h"
#include "core/camera/SupportedModels.h"
#include "core/camera/TransferLoop.h"
#include "core/log/LogCodes.h"
#include "core/log/OperationLog.h"

#include <exception>
#include <memory>
#include <utility>

namespace {

// What the log entry of a camera's reply to operation will be.
CameraOutcome OutcomeOfReply(const CardReply& reply, Operation operation)
{
    CameraOutcome outcome;
    outcome.settingsAnswered = true;
    if (reply.execute != ExecuteCode::Answered) {
        // Every failed card request reads as a connection failure, a refused
        // password included: only the settings query tells 302 apart.
        outcome.error = LogCode::ConnectFailed;
        return outcome;
    }
    outcome.operation = operation;
    if (RowOf(operation).readsCardInformation) {
        outcome.kind = CameraOutcome::Kind::CardInfo;
        outcome.state = reply.state;
        outcome.capacity = reply.capacity;
        outcome.used = reply.used;
        outcome.modes = reply.recordingModes;
    } else {
        outcome.result = reply.result;
        outcome.kind =
            reply.result != CardResult::Done ? CameraOutcome::Kind::CardFailure : CameraOutcome::Kind::CardSuccess;
    }
    return outcome;
}

// A 301 that came while the run was giving its cameras up is the stop's,
// not the camera's: nothing is known of the camera.
CameraOutcome MarkedIfGivenUp(CameraOutcome outcome, const std::stop_token& giveUp)
{
    outcome.givenUp = outcome.kind == CameraOutcome::Kind::Error && outcome.error == LogCode::ConnectFailed &&
                      giveUp.stop_requested();
    return outcome;
}

// WorkOnCameraOn without its guard: may throw std::bad_alloc.
Task<CameraOutcome> WorkOnCameraOrThrow(TransferLoop& loop, CameraEntry entry, Operation operation,
                                        std::stop_token giveUp)
{
    CameraOutcome outcome;
    std::string text;
    // The camera's one session: the card request goes out on the settings
    // query's answered challenge.
    std::unique_ptr<HttpClient> session;
    const SettingsResult result = co_await QueryCameraSettingsOn(loop, entry, text, session, giveUp);
    if (!result.Ok()) {
        outcome.error = result.http == HttpCode::Status401 ? LogCode::AuthFailed : LogCode::ConnectFailed;
        co_return MarkedIfGivenUp(outcome, giveUp);
    }
    SettingsMap settings;
    SettingsQuery::ParseSettings(settings, text);
    outcome.settingsAnswered = true;
    if (!IsSupportedCamera(settings)) {
        outcome.error = LogCode::NotSupported;
        (void)session->Close();  // nothing is left to report to
        co_return outcome;
    }
    const Camera camera(entry, giveUp);
    const CardReply reply = co_await camera.ExecuteOn(loop, operation, std::move(session));
    co_return MarkedIfGivenUp(OutcomeOfReply(reply, operation), giveUp);
}

}  // namespace

Task<CameraOutcome> WorkOnCameraOn(TransferLoop& loop, CameraEntry entry, Operation operation, std::stop_token giveUp)
{
    try {
        co_return co_await WorkOnCameraOrThrow(loop, std::move(entry), operation, std::move(giveUp));
    } catch (const std::exception&) {
        // Out of memory (or threads) half way: the camera could not be
        // worked on, which reads as a failure to connect (the outcome's
        // default), and the run goes on with the next one.
    }
    co_return CameraOutcome{};
}

CameraOutcome WorkOnCamera(const CameraEntry& entry, Operation operation, const std::stop_token& giveUp) noexcept
{
    try {
        TransferLoop loop;
        return loop.RunToEnd(WorkOnCameraOn(loop, entry, operation, giveUp));
    } catch (const std::exception&) {
        // Not even the task could be made: as above.
        return CameraOutcome{};
    }
}

void AddOutcomeEntry(OperationLog& log, const std::string& host, const CameraOutcome& outcome)
{
    switch (outcome.kind) {
    case CameraOutcome::Kind::Error:
        log.AddErrorEntry(outcome.error, host);
        break;
    case CameraOutcome::Kind::CardInfo:
        log.AddCardInfoEntry(host, outcome.state, outcome.capacity, outcome.used, outcome.modes);
        break;
    case CameraOutcome::Kind::CardFailure:
        log.AddCardFailureEntry(outcome.result, host, outcome.operation);
        break;
    case CameraOutcome::Kind::CardSuccess:
        log.AddCardSuccessEntry(host, outcome.operation);
        break;
    }
}
