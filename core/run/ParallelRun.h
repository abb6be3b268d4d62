#pragma once

#include "core/camera/CameraEntry.h"
#include "core/camera/CardCodes.h"
#include "core/run/CameraOutcome.h"
#include "core/run/RunStop.h"

#include <span>

class OperationLog;

// The cameras of a run, worked on by up to jobs cameras at once, with their
// entries logged in list order. 001 before and 002/003 after are the
// caller's. Called on the run's thread, with the threads of the run as
// RunOperation in core/run/OperationRun.h gives them: it starts one transfer
// thread and makes every call of log itself. The transfer thread drives the
// transfers of every camera in flight on one TransferLoop: it keeps
// min(jobs, cameras) cameras in flight, takes the next camera in list order
// whenever one ends, and records the outcome. After a stop no camera is
// taken; the cameras already taken are finished and logged. listener, if
// set, hears each outcome after its entry.
//
// False when the transfer thread could not be started: nothing was logged
// then.
[[nodiscard]] bool RunCamerasInParallel(OperationLog& log, std::span<const CameraEntry> entries, Operation operation,
                                        int jobs, const RunStopToken& stop, const OutcomeListener& listener);
