#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/log/LogCodes.h"
#include "core/platform/Task.h"

#include <cstddef>
#include <functional>
#include <stop_token>
#include <string>

class OperationLog;
class TransferLoop;

// One camera's outcome, kept until its entry may be logged. Both kinds of
// run go from a camera to its entry the same way, WorkOnCameraOn (driven to
// its end by WorkOnCamera in a run of one camera at a time) and then
// AddOutcomeEntry; a run that works on several cameras at once drives the
// first on its transfer thread and calls the second in list order on the
// run's thread.
struct CameraOutcome
{
    enum class Kind {
        Error,        // error (201, 301, 302)
        CardInfo,     // state; capacity, used, modes
        CardFailure,  // result; operation
        CardSuccess,  // operation
    };

    Kind kind = Kind::Error;
    // The camera answered the settings query with its settings: 301 comes
    // both from a camera that never did and from a failed card request.
    bool settingsAnswered = false;
    // The run's give-up (see RunStop) ended the camera's work before it had
    // an answer: its entry is the 301 of an unreachable camera, but nothing
    // is known of the camera itself.
    bool givenUp = false;
    LogCode error = LogCode::ConnectFailed;
    CardState state = CardState::NoCard;
    CardResult result = CardResult::Done;
    Operation operation = Operation::Unmount;
    int capacity = 0;
    int used = 0;
    int modes = 0;
};

// The whole of one camera: the settings query, the model check and the
// operation, its transfers driven by loop beside those of the other cameras
// on it. Keeps its own copy of entry and touches nothing shared; loop must
// outlive the task. giveUp: see RunStop in core/run/RunStop.h. A
// camera whose work runs out of memory is a camera that could not be
// reached (301): the task's result is then that outcome, and only making
// the task itself may throw std::bad_alloc.
[[nodiscard]] Task<CameraOutcome> WorkOnCameraOn(TransferLoop& loop, CameraEntry entry, Operation operation,
                                                 std::stop_token giveUp);

// The same work on a loop of its own, to its end. Throws nothing.
CameraOutcome WorkOnCamera(const CameraEntry& entry, Operation operation, const std::stop_token& giveUp) noexcept;

// Told each camera's outcome right after its entry, on the run's thread;
// index is the camera's place in the run's list.
using OutcomeListener = std::function<void(std::size_t index, const CameraOutcome& outcome)>;

// The entry of a recorded outcome, through the log's builders.
void AddOutcomeEntry(OperationLog& log, const std::string& host, const CameraOutcome& outcome);
